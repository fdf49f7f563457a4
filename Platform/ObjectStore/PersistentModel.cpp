/*
 * Holds a model's field values and moves them between memory and the store. A loaded model keeps
 * its packed row until slot() turns the whole of it into one value per field. Two bit masks name
 * the fields whose full content is still in the store: unloadedMask_ for external bytes,
 * onDemandMask_ for long texts held as a head. value() reads such content through engine_ for the
 * caller alone, while storedValue() keeps it on the model. Writes go through setStoredValue(),
 * which calls the context before the change, then observers and context after it.
 */
#include "Platform/ObjectStore/PersistentModel.h"

#include "Platform/Logging.h"
#include "Platform/ObjectStore/FieldKinds.h"
#include "Platform/ObjectStore/ModelContext.h"
#include "Platform/ObjectStore/PackedRow.h"
#include "Platform/ObjectStore/StoreEngine.h"
#include "Platform/ObjectStore/StoreError.h"

#include <QThreadPool>

TOVAN_LOGGING_CATEGORY(lcPersistentModel, "ObjectStore")

namespace platform {

// Allocated by the first addObserver(), so an unobserved model pays for one pointer. Ids count up
// from 1 and are not reused after a removal.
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

// Either packed_ or values_ holds the fields, and the other methods test packed_ to tell which. An
// entity without fields is never treated as packed.
PersistentModel::PersistentModel(BackingData&& data)
    : type_(data.type), values_(std::move(data.values)), onDemandLengths_(std::move(data.onDemandLengths))
{
    if (!data.packed.isEmpty() && type_->fieldCount() > 0) {
        packed_ = std::move(data.packed);
        values_.clear();
    }
    for (const auto& [index, length] : onDemandLengths_)
        onDemandMask_ |= quint64(1) << index;
}

// Decodes all fields at once, because the two forms are never mixed. External fields come out
// absent and long texts as their heads, so the masks stay as they are.
void PersistentModel::unpack() const
{
    if (packed_.isEmpty())
        return;
    const int count = type_->fieldCount();
    values_.clear();
    values_.reserve(size_t(count));
    for (int i = 0; i < count; ++i)
        values_.push_back(PackedRow::value(packed_, *type_, i));
    packed_ = QByteArray();
}

// Writing through the returned reference tells neither observers nor context. Unread external
// bytes are not loaded here; storedValue() does that before it calls this.
FieldValue& PersistentModel::slot(int index, bool decode) const
{
    unpack();
    const quint64 bit = quint64(1) << index;
    if (onDemandMask_ & bit) {
        if (decode) {
            // Kept from now on: the store works on this field (a pending change, a predicate).
            FieldValue whole = value(index);
            values_[size_t(index)] = std::move(whole);
        }
        // Has to follow value(): with the bit cleared earlier, value() would return just the head,
        // and this call may also drop the engine that value() reads through.
        const_cast<PersistentModel*>(this)->setOnDemand(index, -1);
    }
    return values_[size_t(index)];
}

qint64 PersistentModel::onDemandLength(int index) const
{
    for (const auto& [field, length] : onDemandLengths_)
        if (field == index)
            return length;
    return -1;
}

// length < 0: the field is resident again.
void PersistentModel::setOnDemand(int index, qint64 length)
{
    const quint64 bit = quint64(1) << index;
    // The old entry goes first, so a field never has two lengths.
    std::erase_if(onDemandLengths_, [index](const auto& entry) { return entry.first == index; });
    if (length < 0) {
        onDemandMask_ &= ~bit;
    } else {
        onDemandMask_ |= bit;
        onDemandLengths_.emplace_back(index, length);
    }
    // Either mask may still need the engine, so it is let go only when both are empty.
    if (!onDemandMask_ && !unloadedMask_)
        engine_.reset();
}

// The row must already be saved when this runs, because from here on the whole text is read back
// from the store.
void PersistentModel::releaseLongTexts(const std::shared_ptr<StoreEngine>& engine)
{
    if (values_.empty())
        return;  // still packed: nothing long was ever kept
    for (int i = 0; i < type_->fieldCount(); ++i) {
        const FieldDescriptor& field = type_->field(i);
        if (!field.options.textOnDemand || (onDemandMask_ & (quint64(1) << i)))
            continue;
        FieldValue& current = values_[size_t(i)];
        const QString* text = textOf(current);
        if (!text || text->size() <= onDemandTextLimit)
            continue;
        // Taken before the exchange below, which replaces the string that `text` points to.
        const qint64 length = text->size();
        QString head = StoreEngine::textHead(*text);
        FieldValue whole = std::exchange(current, std::holds_alternative<QString>(current)
                                                      ? FieldValue(std::move(head))
                                                      : FieldValue(std::optional<QString>(std::move(head))));
        // The whole text is let go on a worker: giving hundreds of megabytes back to the system
        // takes a tenth of a second or more, which the saving thread would wait out.
        QThreadPool::globalInstance()->start([whole = std::move(whole)] {});
        setOnDemand(i, length);
        engine_ = engine;
    }
}

bool PersistentModel::hasStoredBytes(int index) const
{
    if (unloadedMask_ & (quint64(1) << index))
        return true;
    const FieldValue current = packed_.isEmpty() ? values_[size_t(index)] : PackedRow::value(packed_, *type_, index);
    if (const auto* optional = std::get_if<std::optional<QByteArray>>(&current))
        return optional->has_value();
    const auto* bytes = std::get_if<QByteArray>(&current);
    return bytes && !bytes->isEmpty();
}

bool PersistentModel::isValueResident(int index) const
{
    const quint64 bit = quint64(1) << index;
    return !((onDemandMask_ | unloadedMask_) & bit);
}

qsizetype PersistentModel::storedTextLength(int index) const
{
    // For an on-demand text the slot or packed row holds just the head, so the recorded length is
    // used instead.
    if (const qint64 length = onDemandLength(index); length >= 0)
        return qsizetype(length);
    const FieldValue current = packed_.isEmpty() ? values_[size_t(index)] : PackedRow::value(packed_, *type_, index);
    const QString* text = textOf(current);
    return text ? text->size() : 0;
}

QString PersistentModel::storedTextHead(int index) const
{
    const FieldValue current = packed_.isEmpty() ? values_[size_t(index)] : PackedRow::value(packed_, *type_, index);
    const QString* text = textOf(current);
    return text ? *text : QString();
}

bool PersistentModel::readTextHeadInBackground(int index, qint64 maxBytes,
                                               std::function<void(std::optional<QString>)> done) const
{
    if (!(onDemandMask_ & (quint64(1) << index)) || !engine_)
        return false;
    engine_->readTextHeadInBackground(*type_, rowID_, index, maxBytes, std::move(done));
    return true;
}

std::optional<QByteArrayView> PersistentModel::packedText(int index) const
{
    // A field that is not resident must not pass, since its payload is only the head, or nothing
    // for external bytes.
    if (packed_.isEmpty() || !isValueResident(index))
        return std::nullopt;
    return PackedRow::payload(packed_, *type_, index);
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

// Reads from the store leave masks and slots alone, so the next call asks the engine again. If the
// read fails or there is no engine, the call falls through to what the model itself holds: an
// absent value for external bytes, the head for a long text.
FieldValue PersistentModel::value(int index) const
{
    const quint64 bit = quint64(1) << index;
    if ((unloadedMask_ & bit) && engine_) {
        // Read for the caller alone: large bytes never stay on the model.
        try {
            std::optional<QByteArray> bytes = engine_->loadExternal(*type_, rowID_, index);
            // The variant alternative has to match the field's kind, because get<V>() uses
            // std::get, which throws on any other.
            if (type_->field(index).kind == fieldKindOf<QByteArray>())
                return FieldValue(std::in_place_type<QByteArray>, bytes.value_or(QByteArray()));
            return FieldValue(std::in_place_type<std::optional<QByteArray>>, std::move(bytes));
        } catch (const StoreError& error) {
            qCWarning(lcPersistentModel) << "Could not read stored bytes:" << error.message();
        }
    }
    if ((onDemandMask_ & bit) && engine_) {
        try {
            if (std::optional<QString> text = engine_->loadText(*type_, rowID_, index)) {
                if (type_->field(index).kind == fieldKindOf<QString>())
                    return FieldValue(std::in_place_type<QString>, std::move(*text));
                return FieldValue(std::in_place_type<std::optional<QString>>, std::move(text));
            }
            qCWarning(lcPersistentModel) << "A stored text is missing; its head is read instead";
        } catch (const StoreError& error) {
            qCWarning(lcPersistentModel) << "Could not read a stored text:" << error.message();
        }
    }
    if (!packed_.isEmpty())
        return PackedRow::value(packed_, *type_, index);
    return values_[size_t(index)];
}

const FieldValue& PersistentModel::storedValue(int index) const
{
    const quint64 bit = quint64(1) << index;
    if ((unloadedMask_ & bit) && engine_) {
        try {
            // Loads before touching the slot, so a StoreError leaves both the slot and the
            // unloaded bit as they were.
            std::optional<QByteArray> bytes = engine_->loadExternal(*type_, rowID_, index);
            FieldValue& value = slot(index);
            if (std::holds_alternative<QByteArray>(value))
                value = bytes.value_or(QByteArray());
            else
                value = std::move(bytes);
            unloadedMask_ &= ~bit;
            if (!unloadedMask_ && !onDemandMask_)
                const_cast<PersistentModel*>(this)->engine_.reset();
        } catch (const StoreError& error) {
            // Left unread, so a later access tries again.
            qCWarning(lcPersistentModel) << "Could not read stored bytes:" << error.message();
        }
    }
    // This also serves on-demand texts: slot() fetches the text and clears its bit.
    return slot(index);
}

void PersistentModel::loadExternalFields() const
{
    // Stops early once both masks are empty. External bytes that could not be read keep their bit,
    // and the loop goes on to the next field.
    for (int i = 0; (unloadedMask_ | onDemandMask_) && i < type_->fieldCount(); ++i)
        if ((unloadedMask_ | onDemandMask_) & (quint64(1) << i))
            storedValue(i);
}

void PersistentModel::releaseExternalFields(const std::shared_ptr<StoreEngine>& engine)
{
    for (int i = 0; i < type_->fieldCount(); ++i) {
        const quint64 bit = quint64(1) << i;
        // Bytes that were never read are already in the released state, so there is nothing to
        // drop.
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
    // A kind's number is the position of its type in the FieldValue variant. Nothing is converted,
    // so an int given to a kInt64 field throws.
    if (index < 0 || index >= type_->fieldCount() || int(value.index()) != type_->field(index).kind)
        throw StoreError(StoreError::Kind::misuse, QStringLiteral("Wrong field or value type for %1").arg(type_->name()));
    const quint64 bit = quint64(1) << index;
    const bool unloaded = unloadedMask_ & bit;
    // An equal value ends here, with no notice and no new revision. Fields not fully in memory
    // skip the comparison, which would need a read from the store, so writing to them always
    // counts as a change.
    if (!unloaded && !(onDemandMask_ & bit) && compareValues(slot(index), value) == 0)
        return;
    // Called while the old value is still in place. A model without a row has no saved value to go
    // back to.
    if (context_ && rowID_ != 0)
        context_->modelWillChange(*this, index);
    slot(index, false) = std::move(value);
    // If this bit stayed set, the next value() would read the old bytes from the store instead of
    // the new value.
    unloadedMask_ &= ~bit;
    notify(index);
}

void PersistentModel::notify(int index)
{
    // Counted before anyone is told, so an observer that asks for revision() sees the new number.
    ++revision_;
    if (observers_ && !observers_->list.empty()) {
        // As the loop walks a copy, an observer removed during the round is still called in it,
        // and one added waits for the next change.
        const auto list = observers_->list;  // an observer may remove itself
        for (const auto& entry : list)
            entry.second(*this, index);
    }
    if (context_)
        context_->modelDidChange(*this, index);
}

} // namespace platform
