#include "Platform/ObjectStore/PersistentModel.h"

#include "Platform/Logging.h"
#include "Platform/ObjectStore/ModelContext.h"
#include "Platform/ObjectStore/PackedRow.h"
#include "Platform/ObjectStore/StoreEngine.h"
#include "Platform/ObjectStore/StoreError.h"

TOVAN_LOGGING_CATEGORY(lcPersistentModel, "ObjectStore")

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

PersistentModel::PersistentModel(BackingData&& data) : type_(data.type), values_(std::move(data.values))
{
    const int count = type_->fieldCount();
    if (!data.packed.isEmpty() && count > 0) {
        packed_ = std::move(data.packed);
        packedMask_ = count == 64 ? ~quint64(0) : (quint64(1) << count) - 1;
        values_.resize(size_t(count));  // placeholders until decoded
    }
}

FieldValue& PersistentModel::slot(int index, bool decode) const
{
    if (packedMask_) {
        const quint64 bit = quint64(1) << index;
        if (packedMask_ & bit) {
            if (decode)
                values_[size_t(index)] = PackedRow::value(packed_, *type_, index);
            packedMask_ &= ~bit;
            if (!packedMask_)
                packed_ = QByteArray();
        }
    }
    return values_[size_t(index)];
}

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
    if (observers_)
        std::erase_if(observers_->list, [id](const auto& entry) { return entry.first == id; });
}

const FieldValue& PersistentModel::storedValue(int index) const
{
    const quint64 bit = quint64(1) << index;
    if ((unloadedMask_ & bit) && engine_) {
        try {
            std::optional<QByteArray> bytes = engine_->loadExternal(*type_, rowID_, index);
            FieldValue& value = slot(index);
            if (std::holds_alternative<QByteArray>(value))
                value = bytes.value_or(QByteArray());
            else
                value = std::move(bytes);
            unloadedMask_ &= ~bit;
            if (!unloadedMask_)
                const_cast<PersistentModel*>(this)->engine_.reset();
        } catch (const StoreError& error) {
            // Left unread, so a later access tries again.
            qCWarning(lcPersistentModel) << "Could not read stored bytes:" << error.message();
        }
    }
    return slot(index);
}

void PersistentModel::loadExternalFields() const
{
    for (int i = 0; unloadedMask_ && i < type_->fieldCount(); ++i)
        storedValue(i);
}

void PersistentModel::releaseExternalFields(const std::shared_ptr<StoreEngine>& engine)
{
    for (int i = 0; i < type_->fieldCount(); ++i) {
        const quint64 bit = quint64(1) << i;
        if (!type_->field(i).options.externalStorage || (unloadedMask_ & bit))
            continue;
        FieldValue& value = slot(i);
        // What the store loads back: absent bytes stay absent (no side-table row), the rest
        // becomes the field's "not read yet" state.
        if (auto* optional = std::get_if<std::optional<QByteArray>>(&value)) {
            if (!*optional)
                continue;
            optional->reset();
        } else {
            std::get<QByteArray>(value) = QByteArray();
        }
        unloadedMask_ |= bit;
        engine_ = engine;
    }
}

void PersistentModel::setStoredValue(int index, FieldValue value)
{
    if (index < 0 || index >= type_->fieldCount() || value.index() != slot(index).index())
        throw StoreError(StoreError::Kind::misuse, QStringLiteral("Wrong field or value type for %1").arg(type_->name()));
    const quint64 bit = quint64(1) << index;
    const bool unloaded = unloadedMask_ & bit;
    if (!unloaded && compareValues(slot(index), value) == 0)
        return;
    if (context_ && rowID_ != 0)
        context_->modelWillChange(*this, index);
    slot(index) = std::move(value);
    unloadedMask_ &= ~bit;
    notify(index);
}

void PersistentModel::notify(int index)
{
    if (observers_ && !observers_->list.empty()) {
        const auto list = observers_->list;  // an observer may remove itself
        for (const auto& entry : list)
            entry.second(*this, index);
    }
    if (context_)
        context_->modelDidChange(*this, index);
}

} // namespace platform
