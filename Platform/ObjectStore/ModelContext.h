#pragma once

#include "Platform/ObjectStore/FetchDescriptor.h"
#include "Platform/ObjectStore/Field.h"
#include "Platform/ObjectStore/PersistentModel.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace platform {

class ModelContainer;
class StoreEngine;

// Untyped form of a FetchDescriptor.
struct FetchRequest {
    std::shared_ptr<const PredicateNode> predicate;  // nullptr: every row
    std::vector<std::pair<int, bool>> sortBy;        // (field index, reverse)
    std::optional<int> fetchLimit;
    int fetchOffset = 0;
    bool includePendingChanges = true;
};

// A unit of work on a container's store. Holds one object per row (identity map), the unsaved
// inserts, changes and deletions, and writes them all in one transaction on save(). Main thread
// only.
class ModelContext : public QObject {
    Q_OBJECT

public:
    // A further context on `container`; autosave is off. The main context is the container's.
    explicit ModelContext(ModelContainer& container);
    ~ModelContext() override;

    ModelContainer& container() const { return *container_; }

    // Adds a new model; it is written by the next save. Inserting a model this context already
    // holds does nothing; a model of another context is a misuse (StoreError).
    void insert(const std::shared_ptr<PersistentModel>& model);
    // Deletes a model: a saved one on the next save, an unsaved one at once.
    void remove(const std::shared_ptr<PersistentModel>& model);

    template <class M>
    std::vector<std::shared_ptr<M>> fetch(const FetchDescriptor<M>& descriptor = {})
    {
        return downcast<M>(fetchModels(M::entity(), toRequest(descriptor)));
    }

    template <class M>
    int fetchCount(const FetchDescriptor<M>& descriptor = {})
    {
        return fetchModelCount(M::entity(), toRequest(descriptor));
    }

    // The values of one field of the models `descriptor` selects, in no particular order (sort
    // and window are ignored), read from the rows without making models: which of these ids are
    // stored, say, over an index. With includePendingChanges unsaved inserts, changes and
    // deletions count as in fetch(); without, the values are the saved ones. External bytes and
    // on-demand texts are not read this way (StoreError::Kind::misuse).
    template <class M, class V>
    std::vector<V> fetchValues(const Field<M, V>& field, const FetchDescriptor<M>& descriptor = {})
    {
        std::vector<FieldValue> values = fetchModelValues(M::entity(), toRequest(descriptor), field.index);
        std::vector<V> result;
        result.reserve(values.size());
        for (FieldValue& value : values)
            result.push_back(std::get<V>(std::move(value)));
        return result;
    }

    // Row ids of the saved models `descriptor` selects, in its order and window; unsaved changes
    // are not looked at. With fetchRows() a long list can be loaded a slice at a time.
    template <class M>
    std::vector<qint64> fetchRowIDs(const FetchDescriptor<M>& descriptor = {})
    {
        return fetchModelRowIDs(M::entity(), toRequest(descriptor));
    }

    // The models of these saved rows, in the given order; rows deleted since are left out.
    template <class M>
    std::vector<std::shared_ptr<M>> fetchRows(const std::vector<qint64>& rowIDs)
    {
        return downcast<M>(fetchModelRows(M::entity(), rowIDs));
    }

    // Counts the saved models `descriptor` selects off the calling thread (unsaved changes are
    // not seen); `done` runs on a store thread with the count, or nothing when the read failed.
    template <class M>
    void countSavedInBackground(const FetchDescriptor<M>& descriptor, std::function<void(std::optional<qint64>)> done)
    {
        countSavedModelsInBackground(M::entity(), toRequest(descriptor), std::move(done));
    }

    std::vector<std::shared_ptr<PersistentModel>> fetchModels(const EntityType& entity, const FetchRequest& request);
    std::vector<qint64> fetchModelRowIDs(const EntityType& entity, const FetchRequest& request);
    std::vector<FieldValue> fetchModelValues(const EntityType& entity, const FetchRequest& request, int field);
    std::vector<std::shared_ptr<PersistentModel>> fetchModelRows(const EntityType& entity, const std::vector<qint64>& rowIDs);
    int fetchModelCount(const EntityType& entity, const FetchRequest& request);
    void countSavedModelsInBackground(const EntityType& entity, const FetchRequest& request,
                                      std::function<void(std::optional<qint64>)> done);

    // Writes every pending insert, change and deletion in one transaction. On failure nothing is
    // written, every pending change stays, and StoreError is thrown.
    void save();
    // Drops every pending change: unsaved inserts leave the context, deletions are undone, changed
    // fields get their saved values back.
    void rollback();
    bool hasChanges() const;
    // Counts the calls that took models out of the context (remove(), and a rollback of unsaved
    // inserts): a model seen attached and not deleted stays so while the count is the same.
    quint64 removals() const { return removals_; }
    // Unsaved inserted models, in insertion order.
    std::vector<std::shared_ptr<PersistentModel>> insertedModels() const;

    // When on, a change schedules a save on the next turn of the event loop (errors are logged).
    bool autosaveEnabled() const { return autosaveEnabled_; }
    void setAutosaveEnabled(bool enabled);

Q_SIGNALS:
    // A field of a model of this context changed (after the change).
    void modelChanged(platform::PersistentModel* model, int fieldIndex);
    void didSave();

private:
    friend class ModelContainer;
    friend class PersistentModel;
    friend class StoreEngine;
    struct Private;

    ModelContext(ModelContainer& container, bool autosave);

    // The models of one entity as its own class.
    template <class M>
    static std::vector<std::shared_ptr<M>> downcast(std::vector<std::shared_ptr<PersistentModel>> models)
    {
        std::vector<std::shared_ptr<M>> result;
        result.reserve(models.size());
        for (auto& model : models)
            result.push_back(std::static_pointer_cast<M>(std::move(model)));
        return result;
    }

    template <class M>
    static FetchRequest toRequest(const FetchDescriptor<M>& descriptor)
    {
        FetchRequest request;
        if (descriptor.predicate)
            request.predicate = descriptor.predicate->node();
        for (const SortDescriptor<M>& sort : descriptor.sortBy)
            request.sortBy.emplace_back(sort.field, sort.order == SortOrder::reverse);
        request.fetchLimit = descriptor.fetchLimit;
        request.fetchOffset = descriptor.fetchOffset;
        request.includePendingChanges = descriptor.includePendingChanges;
        return request;
    }

    std::shared_ptr<PersistentModel> materialize(const EntityType& entity, qint64 row,
                                                 const std::function<BackingData(quint64&)>& load);
    void modelWillChange(PersistentModel& model, int index);
    void modelDidChange(PersistentModel& model, int index);
    void scheduleAutosave();

    ModelContainer* container_;
    bool autosaveEnabled_ = false;
    quint64 removals_ = 0;
    std::unique_ptr<Private> d;
};

} // namespace platform
