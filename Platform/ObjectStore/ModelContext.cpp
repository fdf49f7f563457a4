#include "Platform/ObjectStore/ModelContext.h"

#include "Platform/ObjectStore/ModelContainer.h"
#include "Platform/ObjectStore/StoreEngine.h"
#include "Platform/ObjectStore/StoreError.h"

namespace platform {

struct ModelContext::Private {};

ModelContext::ModelContext(ModelContainer& container) : ModelContext(container, false) {}
ModelContext::ModelContext(ModelContainer& container, bool autosave)
    : container_(&container), autosaveEnabled_(autosave), d(std::make_unique<Private>())
{
}
ModelContext::~ModelContext() = default;

void ModelContext::insert(const std::shared_ptr<PersistentModel>&) {}
void ModelContext::remove(const std::shared_ptr<PersistentModel>&) {}
std::vector<std::shared_ptr<PersistentModel>> ModelContext::fetchModels(const EntityType& entity, const FetchRequest& request)
{
    return container_->engine().fetch(*this, entity, request);
}
int ModelContext::fetchModelCount(const EntityType& entity, const FetchRequest& request)
{
    return container_->engine().fetchCount(*this, entity, request);
}
void ModelContext::save() { container_->engine().save(*this); }
void ModelContext::rollback() {}
bool ModelContext::hasChanges() const { return false; }
std::vector<std::shared_ptr<PersistentModel>> ModelContext::insertedModels() const { return {}; }
void ModelContext::setAutosaveEnabled(bool enabled) { autosaveEnabled_ = enabled; }
void ModelContext::modelWillChange(PersistentModel&, int) {}
void ModelContext::modelDidChange(PersistentModel& model, int index) { Q_EMIT modelChanged(&model, index); }
void ModelContext::scheduleAutosave() {}

} // namespace platform
