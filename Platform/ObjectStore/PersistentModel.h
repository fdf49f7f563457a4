#pragma once

#include "Platform/ObjectStore/EntityType.h"
#include "Platform/ObjectStore/Field.h"
#include "Platform/ObjectStore/FieldValue.h"
#include "Platform/ObjectStore/PersistentIdentifier.h"

#include <QByteArrayView>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace platform {

class ModelContext;
class StoreEngine;

// Field values of a row as the store loads them; the constructor the store uses for loaded models
// takes it (M(BackingData)).
struct BackingData {
    const EntityType* type = nullptr;
    std::vector<FieldValue> values;
    QByteArray packed;  // set by the store instead of `values`: the row's columns, decoded when read
    // On-demand text fields whose row holds only the head: (field index, whole length in UTF-16 units).
    std::vector<std::pair<int, qint64>> onDemandLengths;
};

// Base of every stored model. Models are held by std::shared_ptr; a context holds one object per
// row. Declare subclasses with TOVAN_PERSISTENT_MODEL (see ObjectStore.h).
class PersistentModel {
public:
    virtual ~PersistentModel();
    PersistentModel(const PersistentModel&) = delete;
    PersistentModel& operator=(const PersistentModel&) = delete;

    const EntityType& entityType() const { return *type_; }
    // Temporary until the first successful save, permanent from then on.
    PersistentIdentifier persistentModelID() const;
    // The context the model is inserted into or was fetched through; nullptr when it belongs to
    // none (never inserted, rolled back, or removed and saved).
    ModelContext* modelContext() const { return context_; }
    // Removed from its context (until a rollback brings it back).
    bool isDeleted() const { return deleted_; }

    // Change notification: `observer` runs after every change of a field's value (also through
    // rollback), on the thread that made the change. Cheap: no QObject per model.
    using ObserverID = quint64;
    using Observer = std::function<void(PersistentModel& model, int fieldIndex)>;
    ObserverID addObserver(Observer observer);
    void removeObserver(ObserverID id);

    // Untyped access by field index. Saved external bytes are read from the store at each access
    // and not kept by the model; a long on-demand text is read through the store's small cache and
    // not kept either.
    FieldValue value(int index) const;
    void setStoredValue(int index, FieldValue value);

    // Whether an external byte field holds bytes (a byte field that is not optional: non-empty
    // ones), without reading them.
    bool hasStoredBytes(int index) const;
    // Whether the field's whole value is in memory (false for a long on-demand text held as its
    // head, and for external bytes not read yet).
    bool isValueResident(int index) const;
    // A text field's length in UTF-16 units, without reading an on-demand text.
    qsizetype storedTextLength(int index) const;
    // A text field's value if resident, else the head its row keeps (onDemandTextHead units).
    QString storedTextHead(int index) const;
    // The beginning of a long on-demand text that is not resident: its first `maxBytes` bytes of
    // UTF-8, read on the store's reading thread, where `done` runs with it (nullopt when it could
    // not be read). False, and `done` is never called, for a resident value: storedTextHead()
    // holds all of it.
    bool readTextHeadInBackground(int index, qint64 maxBytes, std::function<void(std::optional<QString>)> done) const;
    // A resident text field's value as the UTF-8 bytes of the loaded row, read in place without
    // decoding (empty for none); nullopt once a write unpacked the row, or for a value not
    // resident. Valid until the model changes.
    std::optional<QByteArrayView> packedText(int index) const;
    // Counts the changes of the model's fields (rollback included): a value derived from them
    // and remembered with the count is current while the count is the same.
    quint32 revision() const { return revision_; }
    // Never saved, waiting to be inserted, or changed since the last save.
    bool hasUnsavedChanges() const { return rowID_ == 0 || pendingInsert_ || changedMask_ != 0; }

protected:
    // A new model: every field takes its declared default.
    explicit PersistentModel(const EntityType& type);
    // A model loaded by the store.
    explicit PersistentModel(BackingData&& data);

    template <StorableValue V>
    V get(int index) const
    {
        return std::get<V>(value(index));
    }
    template <StorableValue V>
    void set(int index, V value)
    {
        setStoredValue(index, FieldValue(std::in_place_type<V>, std::move(value)));
    }

private:
    friend class ModelContext;
    friend class StoreEngine;
    struct Observers;
    struct CommittedValue {
        int index;
        FieldValue value;
        bool unloaded;  // the saved bytes were never read; rollback marks them unread again
    };

    void notify(int index);
    void loadExternalFields() const;
    // After a successful save: the external byte fields are in the store now, so they leave
    // memory; the next read of one loads it again.
    void releaseExternalFields(const std::shared_ptr<StoreEngine>& engine);
    // The whole value of field `index`, kept in memory from now on (external bytes and on-demand
    // text are loaded). For the store's own work on pending changes.
    const FieldValue& storedValue(int index) const;
    // The value slot of field `index`; the row is unpacked into slots first. `decode` false: the
    // caller overwrites the slot (an on-demand text is not read).
    FieldValue& slot(int index, bool decode = true) const;
    void unpack() const;
    qint64 onDemandLength(int index) const;
    void setOnDemand(int index, qint64 length);
    // After a save: long on-demand texts leave memory; their rows hold the head.
    void releaseLongTexts(const std::shared_ptr<StoreEngine>& engine);

    const EntityType* type_;
    // A loaded row stays packed (one buffer, fields decoded on each read) until a field is written
    // or the store needs a slot; then every field gets a slot and the buffer goes.
    mutable std::vector<FieldValue> values_;
    mutable QByteArray packed_;                             // a loaded row's columns (PackedRow)
    mutable quint64 onDemandMask_ = 0;                      // long texts held as their head
    mutable std::vector<std::pair<int, qint64>> onDemandLengths_;
    ModelContext* context_ = nullptr;
    quint64 storeID_ = 0;
    qint64 rowID_ = 0;
    quint64 temporaryID_ = 0;
    bool deleted_ = false;
    quint32 revision_ = 0;
    bool pendingInsert_ = false;
    quint64 changedMask_ = 0;                               // fields changed since the last save
    std::vector<CommittedValue> committed_;                 // their saved values, for rollback
    mutable quint64 unloadedMask_ = 0;                      // external fields present but not read yet
    std::shared_ptr<StoreEngine> engine_;                   // set while unloaded or on-demand fields exist
    std::unique_ptr<Observers> observers_;
};

} // namespace platform

// ---------------------------------------------------------------------------------------------
// Declaring a model: list the fields once, in schema order, one line each:
//     FIELD(name, setterName, Type, defaultExpression [, platform::FieldOption::...])
// The default expression is evaluated for every new model. See ObjectStore.h for an example.
#define TOVAN_PERSISTENT_MODEL(Class, FIELD_LIST)                                                       \
public:                                                                                                 \
    using PersistentModelSelf = Class;                                                                  \
    struct Fields {                                                                                     \
        enum : int { FIELD_LIST(TOVAN_DETAIL_FIELD_INDEX) fieldCount };                                      \
        FIELD_LIST(TOVAN_DETAIL_FIELD_HANDLE)                                                           \
    };                                                                                                  \
    static const ::platform::EntityType& entity()                                                       \
    {                                                                                                   \
        static const ::platform::EntityType type(                                                       \
            QStringLiteral(#Class), {FIELD_LIST(TOVAN_DETAIL_FIELD_DESCRIPTOR)},                        \
            [](::platform::BackingData&& data) -> std::shared_ptr<::platform::PersistentModel> {        \
                return std::make_shared<Class>(std::move(data));                                        \
            });                                                                                         \
        return type;                                                                                    \
    }                                                                                                   \
    Class() : ::platform::PersistentModel(entity()) {}                                                  \
    explicit Class(::platform::BackingData data) : ::platform::PersistentModel(std::move(data)) {}     \
    FIELD_LIST(TOVAN_DETAIL_FIELD_ACCESSORS)

#define TOVAN_DETAIL_FIELD_INDEX(name, setter, Type, ...) name##Index,
#define TOVAN_DETAIL_FIELD_HANDLE(name, setter, Type, ...) \
    static constexpr ::platform::Field<PersistentModelSelf, Type> name{name##Index, #name};
#define TOVAN_DETAIL_FIELD_DESCRIPTOR(name, setter, Type, defaultValue, ...)                 \
    ::platform::FieldDescriptor::make<Type>(                                                 \
        #name, []() -> Type { return defaultValue; }, ::platform::FieldOptions{__VA_ARGS__}),
#define TOVAN_DETAIL_FIELD_ACCESSORS(name, setter, Type, ...)                      \
    Type name() const { return this->template get<Type>(Fields::name.index); }    \
    void setter(Type value) { this->template set<Type>(Fields::name.index, std::move(value)); }
