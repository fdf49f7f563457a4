/*
 * Keeps model objects in step with a store's rows, so that a live model is handed out again
 * whenever its row is fetched. Unsaved work sits in three collections of inserted, changed and
 * deleted models. Fetches and counts merge it with what the engine reads, save() passes it to the
 * engine in one write, and rollback() undoes it. A field change passes through modelWillChange(),
 * which records the saved value, and then modelDidChange(), which announces it and may queue an
 * autosave. Models point back to their context, so save(), rollback() and the destructor must also
 * update the models themselves.
 */
#include "Platform/ObjectStore/ModelContext.h"

#include "Platform/Logging.h"
#include "Platform/ObjectStore/ModelContainer.h"
#include "Platform/ObjectStore/PackedRow.h"
#include "Platform/ObjectStore/StoreEngine.h"
#include "Platform/ObjectStore/StoreError.h"

#include <QTimer>

#include <algorithm>
#include <atomic>
#include <unordered_map>
#include <unordered_set>

TOVAN_LOGGING_CATEGORY(lcModelContext, "ObjectStore")

namespace platform {

namespace {

// Shared by all contexts, hence atomic. It starts at 1 and save() sets a model's temporary id to 0
// once its row exists, so an unsaved insert does not start out with the id of a saved model.
std::atomic<quint64> nextTemporaryID{1};

} // namespace

struct ModelContext::Private {
    // The predicate evaluated on a model's current values, as the store's SQL would.
    static bool matches(const PredicateNode& node, const PersistentModel& model)
    {
        // One bit per field, set while the field's value is still only in the store. A 64-bit mask
        // limits field indexes to 0 through 63.
        const quint64 unloaded = model.unloadedMask_;
        const auto value = [&](int field) -> const FieldValue& { return model.slot(field); };
        using Kind = PredicateNode::Kind;
        switch (node.kind) {
        case Kind::constant:
            return node.constant;
        case Kind::compare: {
            const FieldValue& current = value(node.field);
            const FieldValue& operand = node.values.front();
            switch (node.op) {
            case PredicateNode::Op::equal: return compareValues(current, operand) == 0;
            case PredicateNode::Op::notEqual: return compareValues(current, operand) != 0;
            default: break;
            }
            // Ordering against null is false whichever side is null, as in SQL. Equality and
            // inequality have already returned above and leave nulls to compareValues().
            if (isNullValue(current) || isNullValue(operand))
                return false;
            const int order = compareValues(current, operand);
            switch (node.op) {
            case PredicateNode::Op::less: return order < 0;
            case PredicateNode::Op::lessEqual: return order <= 0;
            case PredicateNode::Op::greater: return order > 0;
            default: return order >= 0;
            }
        }
        case Kind::isNull: {
            // An unloaded field counts as present without being read, because its slot does not
            // hold the real value yet. The node's constant selects the question: true asks "is
            // null", false asks "is not null", so an unloaded field gives false for the first and
            // true for the second.
            const bool present = (unloaded & (quint64(1) << node.field)) || !isNullValue(value(node.field));
            return node.constant ? !present : present;
        }
        case Kind::oneOf:
            // An empty candidate list matches nothing. Below, an empty allOf is true and an empty
            // anyOf is false.
            return std::any_of(node.values.begin(), node.values.end(),
                               [&](const FieldValue& candidate) { return compareValues(value(node.field), candidate) == 0; });
        case Kind::allOf:
            return std::all_of(node.children.begin(), node.children.end(), [&](const auto& child) { return matches(*child, model); });
        case Kind::anyOf:
            return std::any_of(node.children.begin(), node.children.end(), [&](const auto& child) { return matches(*child, model); });
        case Kind::negation:
            return !matches(*node.children.front(), model);
        }
        return false;
    }

    using Registry = std::unordered_map<qint64, std::weak_ptr<PersistentModel>>;
    // Identity map: entity, then row id, to the live model. The pointers are weak, so fetching a
    // model does not keep it alive. Unsaved inserts have no row id yet and enter only in save().
    std::unordered_map<const EntityType*, Registry> registry;
    // Registry size left by the last sweep of each entity, from which sweep() derives its next
    // threshold.
    std::unordered_map<const EntityType*, size_t> registrySweepAt;
    // Order matters here: save() matches new row ids to models by position, and fetchModels()
    // breaks sort ties by it.
    std::vector<std::shared_ptr<PersistentModel>> inserted;
    // Strong references, so an edited model is still saved when the application has dropped its
    // own pointer. A model can be here and in `deleted` at once; save() then writes only the
    // deletion.
    std::unordered_map<PersistentModel*, std::shared_ptr<PersistentModel>> changed;
    std::unordered_map<PersistentModel*, std::shared_ptr<PersistentModel>> deleted;
    bool autosaveScheduled = false;

    bool hasPendingFor(const EntityType& entity) const
    {
        const auto same = [&](const auto& entry) { return entry.second->type_ == &entity; };
        return std::any_of(inserted.begin(), inserted.end(), [&](const auto& model) { return model->type_ == &entity; })
            || std::any_of(changed.begin(), changed.end(), same) || std::any_of(deleted.begin(), deleted.end(), same);
    }

    // Rows whose saved state no longer decides whether they belong in a result. Callers drop them
    // from what the engine returns and take the pendingMatches() instead. Inserts are absent
    // because they have no row.
    std::unordered_set<qint64> dirtyRows(const EntityType& entity) const
    {
        std::unordered_set<qint64> rows;
        for (const auto& entry : changed)
            if (entry.second->type_ == &entity)
                rows.insert(entry.second->rowID_);
        for (const auto& entry : deleted)
            if (entry.second->type_ == &entity)
                rows.insert(entry.second->rowID_);
        return rows;
    }

    // Unsaved state of `entity` that the predicate selects: changed saved models and inserts.
    std::vector<std::shared_ptr<PersistentModel>> pendingMatches(const EntityType& entity, const FetchRequest& request) const
    {
        std::vector<std::shared_ptr<PersistentModel>> result;
        const auto consider = [&](const std::shared_ptr<PersistentModel>& model) {
            // A model that was changed and then removed is still in `changed`, so the deleted flag
            // has to be tested here. Sorting and the fetch window are left to the caller.
            if (model->type_ == &entity && !model->deleted_
                && (!request.predicate || matches(*request.predicate, *model)))
                result.push_back(model);
        };
        for (const auto& entry : changed)
            consider(entry.second);
        for (const auto& model : inserted)
            consider(model);
        return result;
    }

    // Drops registry entries whose models are gone. The threshold doubles with the surviving size,
    // which keeps the cost per fetch low: the first sweep comes at 1024 entries; if 700 survive,
    // the next comes at 1400, and if 300 survive, at 1024 again.
    void sweep(const EntityType* entity, Registry& map)
    {
        size_t& at = registrySweepAt[entity];
        if (map.size() < std::max<size_t>(1024, at * 2))
            return;
        std::erase_if(map, [](const auto& entry) { return entry.second.expired(); });
        at = map.size();
    }
};

ModelContext::ModelContext(ModelContainer& container) : ModelContext(container, false) {}

ModelContext::ModelContext(ModelContainer& container, bool autosave)
    : container_(&container), autosaveEnabled_(autosave), d(std::make_unique<Private>())
{
}

// Models may outlive the context through the application's pointers, so their back pointer is
// cleared. Inserts are not in the registry and need their own loop. A model reached twice is
// harmless, since the second visit no longer finds this context in it.
ModelContext::~ModelContext()
{
    const auto detach = [this](PersistentModel& model) {
        if (model.context_ == this) {
            model.context_ = nullptr;
            model.pendingInsert_ = false;
        }
    };
    for (auto& [entity, map] : d->registry)
        for (auto& [row, weak] : map)
            if (auto model = weak.lock())
                detach(*model);
    for (auto& model : d->inserted)
        detach(*model);
    for (auto& entry : d->changed)
        detach(*entry.second);
    for (auto& entry : d->deleted)
        detach(*entry.second);
}

void ModelContext::insert(const std::shared_ptr<PersistentModel>& model)
{
    if (!model || model->context_ == this)
        return;
    if (model->context_)
        throw StoreError(StoreError::Kind::misuse, QStringLiteral("The model belongs to another context"));
    // Checked before the model is touched, so a rejected model keeps its state.
    if (!container_->schema().entity(model->type_->name()))
        throw StoreError(StoreError::Kind::misuse, QStringLiteral("%1 is not in the store's schema").arg(model->type_->name()));
    // A model that left another store (or was deleted from this one) becomes a new row; its bytes
    // must be in memory before they become unreachable.
    model->loadExternalFields();
    model->unloadedMask_ = 0;
    model->engine_.reset();
    model->context_ = this;
    model->storeID_ = container_->engine().storeID();
    // Zero means "no row yet"; the sort in fetchModels() relies on it to tell inserts from saved
    // rows.
    model->rowID_ = 0;
    model->temporaryID_ = nextTemporaryID++;
    model->deleted_ = false;
    model->pendingInsert_ = true;
    // A new row has no saved values to return to, so earlier change records are dropped.
    model->changedMask_ = 0;
    model->committed_.clear();
    d->inserted.push_back(model);
    scheduleAutosave();
}

void ModelContext::remove(const std::shared_ptr<PersistentModel>& model)
{
    if (!model || !model->context_)
        return;
    if (model->context_ != this)
        throw StoreError(StoreError::Kind::misuse, QStringLiteral("The model belongs to another context"));
    // Counted even when the model was already marked deleted: the number tracks calls, not models.
    ++removals_;
    // An unsaved insert has no row to delete, so it is detached at once and nothing is written for
    // it.
    if (model->pendingInsert_) {
        std::erase(d->inserted, model);
        model->pendingInsert_ = false;
        model->deleted_ = true;
        model->context_ = nullptr;
    } else if (!model->deleted_) {
        // A saved model stays attached and keeps its row id, because save() needs the row and
        // rollback() may bring the model back.
        model->deleted_ = true;
        d->deleted[model.get()] = model;
    }
    scheduleAutosave();
}

// Takes the engine's result as it is when pending changes are absent or not wanted. Otherwise it
// merges saved rows with pending models and does the sorting and windowing itself, since neither
// can be settled before the merge.
std::vector<std::shared_ptr<PersistentModel>> ModelContext::fetchModels(const EntityType& entity, const FetchRequest& request)
{
    StoreEngine& engine = container_->engine();
    // The reference stays valid while materialize() adds rows, because unordered_map does not move
    // its elements on rehash.
    auto& map = d->registry[&entity];
    std::vector<std::shared_ptr<PersistentModel>> result;
    if (request.fetchLimit)
        result.reserve(size_t(std::max(0, *request.fetchLimit)));
    const auto materialize = [&](qint64 row, const StoreEngine::RowLoader& load) { return this->materialize(entity, row, load); };

    if (!request.includePendingChanges || !d->hasPendingFor(entity)) {
        // Rows are chosen by their saved values, yet a model that is already live is returned as
        // it stands, including its unsaved edits.
        engine.selectRows(entity, request, true, [&](qint64 row, const StoreEngine::RowLoader& load) { result.push_back(materialize(row, load)); });
        d->sweep(&entity, map);
        return result;
    }

    // Example: row 7 has a flag saved as false and now true, row 8 the reverse, and the request
    // wants true. The engine selects row 8, which is dropped as dirty; pendingMatches() then adds
    // row 7 and leaves out row 8.
    const std::unordered_set<qint64> dirty = d->dirtyRows(entity);
    engine.selectRows(entity, request, false, [&](qint64 row, const StoreEngine::RowLoader& load) {
        if (!dirty.contains(row))
            result.push_back(materialize(row, load));
    });
    d->sweep(&entity, map);
    for (auto& model : d->pendingMatches(entity, request))
        result.push_back(std::move(model));

    // Same order as the store gives: the sort keys, then row order (saved rows by row id, then
    // unsaved inserts in insertion order, the order their rows will get) in the direction of the
    // first key.
    std::unordered_map<const PersistentModel*, size_t> insertionOrder;
    for (size_t i = 0; i < d->inserted.size(); ++i)
        insertionOrder[d->inserted[i].get()] = i;
    const auto rowKey = [&](const PersistentModel* model) {
        return model->rowID_ ? std::pair<int, qint64>(0, model->rowID_) : std::pair<int, qint64>(1, qint64(insertionOrder[model]));
    };
    // Ties follow the direction of the first key. If rows 4 and 9 and one insert share a value,
    // the order is 4, 9, insert when ascending and insert, 9, 4 when reversed. Row keys are
    // distinct, so the unstable std::sort still gives one definite order.
    const bool reverseRows = !request.sortBy.empty() && request.sortBy.front().second;
    std::sort(result.begin(), result.end(), [&](const auto& a, const auto& b) {
        for (const auto& [field, reverse] : request.sortBy) {
            const int order = compareValues(a->value(field), b->value(field));
            if (order != 0)
                return reverse ? order > 0 : order < 0;
        }
        return reverseRows ? rowKey(b.get()) < rowKey(a.get()) : rowKey(a.get()) < rowKey(b.get());
    });

    // The window applies to the merged list: with 5 models, offset 2 and limit 2, the first two
    // are erased and the remaining three cut to two. Negative offsets and limits count as 0.
    const size_t offset = size_t(std::max(0, request.fetchOffset));
    if (offset >= result.size())
        return {};
    result.erase(result.begin(), result.begin() + qsizetype(offset));
    if (request.fetchLimit && size_t(std::max(0, *request.fetchLimit)) < result.size())
        result.resize(size_t(std::max(0, *request.fetchLimit)));
    return result;
}

// Returns the live model of a row or builds one. The loader runs only when there is none, so a
// fetch does not overwrite unsaved edits with saved values.
std::shared_ptr<PersistentModel> ModelContext::materialize(const EntityType& entity, qint64 row, const StoreEngine::RowLoader& load)
{
    StoreEngine& engine = container_->engine();
    auto& slot = d->registry[&entity][row];
    if (auto existing = slot.lock())
        return existing;
    quint64 unloaded = 0;
    // The loader reports through `unloaded` which fields it left in the store.
    std::shared_ptr<PersistentModel> model = entity.make(load(unloaded));
    model->context_ = this;
    model->storeID_ = engine.storeID();
    model->rowID_ = row;
    model->unloadedMask_ = unloaded;
    // The engine is attached only if some field may still have to be read from it.
    if (unloaded || model->onDemandMask_)
        model->engine_ = engine.shared_from_this();
    slot = model;
    return model;
}

std::vector<qint64> ModelContext::fetchModelRowIDs(const EntityType& entity, const FetchRequest& request)
{
    return container_->engine().selectRowIDs(entity, request, true);
}

std::vector<FieldValue> ModelContext::fetchModelValues(const EntityType& entity, const FetchRequest& request, int field)
{
    if (field < 0 || field >= entity.fieldCount())
        throw StoreError(StoreError::Kind::misuse, QStringLiteral("No such field of %1").arg(entity.name()));
    const FieldOptions& options = entity.field(field).options;
    if (options.externalStorage || options.textOnDemand)
        throw StoreError(StoreError::Kind::misuse, QStringLiteral("%1 is not read by value").arg(entity.field(field).name));
    const bool pending = request.includePendingChanges && d->hasPendingFor(entity);
    // Without pending changes to consider the set stays empty, so no saved row is skipped below.
    const std::unordered_set<qint64> dirty = pending ? d->dirtyRows(entity) : std::unordered_set<qint64>{};
    // Sort and window are removed from a copy; the predicate still applies.
    FetchRequest unordered = request;
    unordered.sortBy.clear();
    unordered.fetchLimit.reset();
    unordered.fetchOffset = 0;
    std::vector<FieldValue> values;
    container_->engine().selectRows(entity, unordered, false, [&](qint64 row, const StoreEngine::RowLoader& load) {
        if (dirty.contains(row))
            return;
        quint64 unloaded = 0;
        // Decodes one field from the packed row, without building a model or registering it. The
        // mask can be ignored because the field kinds that may stay unloaded were refused above.
        values.push_back(PackedRow::value(load(unloaded).packed, entity, field));
    });
    if (pending) {
        for (const auto& model : d->pendingMatches(entity, request))
            values.push_back(model->value(field));
    }
    return values;
}

std::vector<std::shared_ptr<PersistentModel>> ModelContext::fetchModelRows(const EntityType& entity, const std::vector<qint64>& rowIDs)
{
    // Collected by row id first, so the result follows the caller's order whatever order the
    // engine delivers.
    std::unordered_map<qint64, std::shared_ptr<PersistentModel>> byRow;
    byRow.reserve(rowIDs.size());
    container_->engine().selectRowsByID(entity, rowIDs, [&](qint64 row, const StoreEngine::RowLoader& load) {
        byRow.emplace(row, materialize(entity, row, load));
    });
    std::vector<std::shared_ptr<PersistentModel>> result;
    result.reserve(byRow.size());
    for (qint64 row : rowIDs) {
        auto it = byRow.find(row);
        // The pointer is moved out on first use, so a repeated id yields its model once: ids 5, 3,
        // 5 give models 5, 3. Models removed but not yet saved are left out too.
        if (it != byRow.end() && it->second && !it->second->deleted_)
            result.push_back(std::move(it->second));
    }
    d->sweep(&entity, d->registry[&entity]);
    return result;
}

void ModelContext::countSavedModelsInBackground(const EntityType& entity, const FetchRequest& request,
                                                std::function<void(std::optional<qint64>)> done)
{
    container_->engine().countRowsInBackground(entity, request, std::move(done));
}

int ModelContext::fetchModelCount(const EntityType& entity, const FetchRequest& request)
{
    StoreEngine& engine = container_->engine();
    qint64 total = 0;
    if (!request.includePendingChanges || !d->hasPendingFor(entity)) {
        total = engine.countRows(entity, request);
    } else {
        // Dirty rows have to be recognised one by one, so ids are read instead of a plain count.
        // If 10 rows match, 2 of them dirty, and 3 pending models match, the total is 8 + 3 = 11;
        // offset 4 leaves 7 and limit 5 gives 5.
        const std::unordered_set<qint64> dirty = d->dirtyRows(entity);
        for (qint64 row : engine.selectRowIDs(entity, request))
            total += dirty.contains(row) ? 0 : 1;
        total += qint64(d->pendingMatches(entity, request).size());
    }
    total = std::max<qint64>(0, total - std::max(0, request.fetchOffset));
    if (request.fetchLimit)
        total = std::min<qint64>(total, std::max(0, *request.fetchLimit));
    return int(total);
}

// Collects the pending models, writes them, and only then updates their state and the registry.
// The raw pointers stay valid because the three collections own the models until they are cleared
// at the end.
void ModelContext::save()
{
    if (!hasChanges())
        return;
    std::vector<PersistentModel*> deleted;
    std::vector<PersistentModel*> changed;
    std::vector<PersistentModel*> inserted;
    for (const auto& entry : d->deleted)
        deleted.push_back(entry.first);
    for (const auto& entry : d->changed)
        if (!entry.first->deleted_ && entry.first->changedMask_)
            changed.push_back(entry.first);
    for (const auto& model : d->inserted)
        inserted.push_back(model.get());
    // Row order of the deletes and updates does not matter; sort for a reproducible statement order.
    const auto byRow = [](const PersistentModel* a, const PersistentModel* b) { return a->rowID_ < b->rowID_; };
    std::sort(deleted.begin(), deleted.end(), byRow);
    std::sort(changed.begin(), changed.end(), byRow);

    // If this throws, nothing below has run, so all pending state is intact and a later save() can
    // try again. The returned row ids are in the order of `inserted`.
    const std::vector<qint64> rows = container_->engine().write(deleted, changed, inserted);

    // The rows are gone, so these models are cut off from context and engine and dropped from the
    // registry. They keep their deleted flag.
    for (PersistentModel* model : deleted) {
        d->registry[model->type_].erase(model->rowID_);
        model->context_ = nullptr;
        model->changedMask_ = 0;
        model->committed_.clear();
        model->unloadedMask_ = 0;
        model->onDemandMask_ = 0;
        model->onDemandLengths_.clear();
        model->engine_.reset();
    }
    const std::shared_ptr<StoreEngine> engine = container_->engine().shared_from_this();
    for (PersistentModel* model : changed) {
        model->changedMask_ = 0;
        model->committed_.clear();
        model->releaseExternalFields(engine);
        model->releaseLongTexts(engine);
    }
    for (size_t i = 0; i < d->inserted.size(); ++i) {
        const auto& model = d->inserted[i];
        model->rowID_ = rows[i];
        model->temporaryID_ = 0;
        model->pendingInsert_ = false;
        // From here on a fetch of this row finds the same object the application inserted.
        d->registry[model->type_][model->rowID_] = model;
        model->releaseExternalFields(engine);
        model->releaseLongTexts(engine);
    }
    // Cleared before the signal, so slots see no pending changes and may start new ones. This also
    // releases the strong references; a model nobody else holds ends here.
    d->deleted.clear();
    d->changed.clear();
    d->inserted.clear();
    Q_EMIT didSave();
}

// The collections are moved into locals first. Observers notified below may change models again,
// which then adds to fresh collections and does not disturb these loops.
void ModelContext::rollback()
{
    const auto inserted = std::exchange(d->inserted, {});
    if (!inserted.empty())
        ++removals_;
    for (const auto& model : inserted) {
        model->context_ = nullptr;
        model->pendingInsert_ = false;
    }
    const auto deleted = std::exchange(d->deleted, {});
    for (const auto& entry : deleted)
        entry.second->deleted_ = false;
    const auto changed = std::exchange(d->changed, {});
    for (const auto& entry : changed) {
        PersistentModel& model = *entry.second;
        const auto committed = std::exchange(model.committed_, {});
        model.changedMask_ = 0;
        for (const auto& value : committed) {
            model.slot(value.index, false) = value.value;
            // The field had not been loaded when it was first changed, so its recorded value is
            // not the real one. Setting the bit again, with an engine to read from, makes the
            // field count as unloaded once more.
            if (value.unloaded) {
                model.unloadedMask_ |= quint64(1) << value.index;
                model.engine_ = container_->engine().shared_from_this();
            }
        }
        // Notified only after all fields of the model are restored, so an observer does not see it
        // half rolled back.
        for (const auto& value : committed)
            model.notify(value.index);
    }
}

bool ModelContext::hasChanges() const
{
    // A field set back to its saved value still counts, since entries leave `changed` only through
    // save() or rollback().
    return !d->inserted.empty() || !d->deleted.empty() || !d->changed.empty();
}

std::vector<std::shared_ptr<PersistentModel>> ModelContext::insertedModels() const
{
    return d->inserted;
}

void ModelContext::setAutosaveEnabled(bool enabled)
{
    autosaveEnabled_ = enabled;
    // Changes made while autosave was off get their save scheduled now. Turning it off needs no
    // cancelling, as a queued save checks the flag again.
    scheduleAutosave();
}

// Must run before the new value is stored, because it copies the current one as the value to
// restore.
void ModelContext::modelWillChange(PersistentModel& model, int index)
{
    const quint64 bit = quint64(1) << index;
    // Only the first change of a field since the last save is recorded: going from 1 to 2 to 3
    // keeps 1, so rollback() returns to the saved value and not to an intermediate one.
    if (!(model.changedMask_ & bit)) {
        model.committed_.push_back({index, model.slot(index), bool(model.unloadedMask_ & bit)});
        model.changedMask_ |= bit;
    }
    if (!d->changed.contains(&model)) {
        // Only a plain reference comes in, so the owning pointer is recovered from the registry.
        // This works for saved models only, as inserts are not registered.
        auto& map = d->registry[model.type_];
        auto it = map.find(model.rowID_);
        std::shared_ptr<PersistentModel> strong = it != map.end() ? it->second.lock() : nullptr;
        if (!strong)
            throw StoreError(StoreError::Kind::misuse, QStringLiteral("A changed model is not registered in its context"));
        d->changed.emplace(&model, std::move(strong));
    }
}

void ModelContext::modelDidChange(PersistentModel& model, int index)
{
    Q_EMIT modelChanged(&model, index);
    scheduleAutosave();
}

// Many changes in one turn of the event loop share a single save, because the flag stays set until
// the timer fires.
void ModelContext::scheduleAutosave()
{
    if (!autosaveEnabled_ || d->autosaveScheduled || !hasChanges())
        return;
    d->autosaveScheduled = true;
    // Passing `this` as the context object drops the call if the context is destroyed first.
    QTimer::singleShot(0, this, [this] {
        // Reset before saving, so that changes made by didSave slots can schedule another save.
        d->autosaveScheduled = false;
        if (!autosaveEnabled_)
            return;
        try {
            save();
        } catch (const StoreError& error) {
            qCWarning(lcModelContext) << "Autosave failed:" << error.message();
        }
    });
}

} // namespace platform
