/*
 * Opens one store by building its engine and then its main context, and passes the other calls on
 * to that engine. The engine is held by shared pointer, so it can outlive the container if
 * something else holds it too.
 */
#include "Platform/ObjectStore/ModelContainer.h"

#include "Platform/ObjectStore/ModelContext.h"
#include "Platform/ObjectStore/StoreEngine.h"

namespace platform {

ModelContainer::ModelContainer(Schema schema, const QString& path, ModelContainerOptions options)
    : schema_(std::move(schema)), path_(path)
{
    // Reads the members, because the schema parameter has already been moved from.
    engine_ = std::make_shared<StoreEngine>(schema_, path_, options);
    // The context receives this container, so the engine must be in place before it is made.
    mainContext_.reset(new ModelContext(*this, true));
}

ModelContainer::~ModelContainer()
{
    // The context goes first, while the engine and schema it can reach through the container still
    // exist.
    mainContext_.reset();
}

ModelContext& ModelContainer::mainContext() { return *mainContext_; }
void ModelContainer::setFailNextWrites(int count) { engine_->failNextWrites = count; }
int ModelContainer::failNextWrites() const { return engine_->failNextWrites; }
void ModelContainer::setMaxPageCount(qint64 pages) { engine_->setMaxPageCount(pages); }
qint64 ModelContainer::pageCount() const { return engine_->pageCount(); }
void ModelContainer::setBusyTimeout(int milliseconds) { engine_->setBusyTimeout(milliseconds); }
bool ModelContainer::waitForWrites(int timeoutMs) { return engine_->waitForWrites(timeoutMs); }
quint64 ModelContainer::externalReadCount() const { return engine_->externalReads; }

void ModelContainer::prewriteExternal(const EntityType& entity, int field, const QByteArray& bytes, std::function<void()> done)
{
    engine_->prewriteExternal(entity, field, bytes, std::move(done));
}

void ModelContainer::prewriteLongText(const EntityType& entity, int field, const QString& text, std::function<void()> done)
{
    engine_->prewriteLongText(entity, field, text, std::move(done));
}

SubstringIndex& ModelContainer::addSubstringIndex(SubstringIndex::Definition definition)
{
    // The index is built against the same engine that then takes ownership of it, so the caller
    // gets a reference and must not delete it.
    return engine_->addSubstringIndex(std::make_unique<SubstringIndex>(*engine_, std::move(definition)));
}

SubstringIndex* ModelContainer::substringIndex(const EntityType& entity) const
{
    return engine_->substringIndex(entity);
}

} // namespace platform
