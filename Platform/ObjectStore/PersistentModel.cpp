#include "Platform/ObjectStore/PersistentModel.h"

#include "Platform/ObjectStore/ModelContext.h"

namespace platform {

struct PersistentModel::Observers {
    ObserverID next = 1;
    std::vector<std::pair<ObserverID, Observer>> list;
};

PersistentModel::PersistentModel(const EntityType& type) : type_(&type)
{
    values_.reserve(size_t(type.fieldCount()));
    for (const FieldDescriptor& field : type.fields())
        values_.push_back(field.makeDefault());
}

PersistentModel::PersistentModel(BackingData&& data) : type_(data.type), values_(std::move(data.values)) {}

PersistentModel::~PersistentModel() = default;

PersistentIdentifier PersistentModel::persistentModelID() const
{
    return PersistentIdentifier{storeID_, type_->name(), rowID_, temporaryID_};
}

PersistentModel::ObserverID PersistentModel::addObserver(Observer observer)
{
    if (!observers_)
        observers_ = std::make_unique<Observers>();
    const ObserverID id = observers_->next++;
    observers_->list.emplace_back(id, std::move(observer));
    return id;
}

void PersistentModel::removeObserver(ObserverID id)
{
    if (!observers_)
        return;
    std::erase_if(observers_->list, [id](const auto& entry) { return entry.first == id; });
}

const FieldValue& PersistentModel::storedValue(int index) const
{
    return values_[size_t(index)];
}

void PersistentModel::setStoredValue(int index, FieldValue value)
{
    values_[size_t(index)] = std::move(value);
    notify(index);
}

void PersistentModel::notify(int index)
{
    if (observers_) {
        const auto list = observers_->list;
        for (const auto& [id, observer] : list)
            observer(*this, index);
    }
    if (context_)
        context_->modelDidChange(*this, index);
}

} // namespace platform
