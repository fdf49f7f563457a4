#include "Marbletab/Persistence/ImportMerge.h"

#include "Marbletab/Models/ModelConversion.h"
#include "Marbletab/Persistence/PersistenceSaveRecovery.h"
#include "Marbletab/Persistence/SnippetManager.h"
#include "Marbletab/Persistence/StorageManager.h"
#include "Platform/ObjectStore/StoreError.h"
#include "Platform/ObjectStore/SubstringIndex.h"

#include <algorithm>

using namespace std::chrono;

namespace {

// Ids looked up in the store at once: one indexed query, few enough bound values.
constexpr qsizetype lookUpBatch = 500;

template <class Models>
QSet<QUuid> idsOf(const Models& models)
{
    QSet<QUuid> ids;
    ids.reserve(qsizetype(models.size()));
    for (const auto& model : models)
        ids.insert(model->id());
    return ids;
}

} // namespace

ImportMerge::ImportMerge(ClipboardExport data, StorageManager& history, SnippetManager& library, Clock clock)
    : data_(std::move(data))
    , history_(history)
    , library_(library)
    , clock_(std::move(clock))
{
}

ImportMerge::Clock ImportMerge::steadyClock()
{
    return [] { return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()); };
}

qsizetype ImportMerge::recordCount() const
{
    return data_.items().size() + data_.snippets().size() + data_.collections().size();
}

ImportMerge::~ImportMerge()
{
    // An import cancelled, or failed, half-way: the index merges what it got.
    if (platform::SubstringIndex* index = searchIndex(); index && bulkWrites_)
        index->endBulkWrites();
}

std::shared_ptr<void> ImportMerge::releaseRecords()
{
    struct Records {
        ClipboardExport data;
        QSet<QUuid> seen;
    };
    return std::make_shared<Records>(Records{std::move(data_), std::move(seen_)});
}

platform::SubstringIndex* ImportMerge::searchIndex() const
{
    return history_.context().container().substringIndex(ClipboardItem::entity());
}

void ImportMerge::runSlice(nanoseconds budget)
{
    if (!bulkWrites_ && processed_ < itemCount()) {
        // A whole history arrives in slices: no save merges the search index, which merges
        // between them instead.
        bulkWrites_ = true;
        if (platform::SubstringIndex* index = searchIndex())
            index->beginBulkWrites();
    }
    if (saved_ && processed_ < recordCount() && !failure_)
        addSlice(budget);
    else if (!saved_)
        saved_ = save();
    if (saved_ && bulkWrites_ && (processed_ >= itemCount() || failure_)) {
        // A whole history arrived at once: its search index merges every level in the steps that
        // follow, rather than a large part of it inside the merges later copies set off.
        bulkWrites_ = false;
        if (platform::SubstringIndex* index = searchIndex())
            index->endBulkWrites();
    }
}

void ImportMerge::addSlice(nanoseconds budget)
{
    // Looked up afresh in each slice: between two slices the user may have brought an item back
    // (an undone delete) under an id the file holds.
    lookedUpTo_ = processed_;
    const nanoseconds start = clock_();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    qsizetype added = 0;
    try {
        do {
            added += addNext(now) ? 1 : 0;
        } while (processed_ < recordCount() && clock_() - start + savePerRecord_ * added < budget);
    } catch (const platform::StoreError& error) {
        // Without the stored ids nothing more can be added safely; what was added is saved.
        failure_ = error.message();
    }
    const nanoseconds saveStart = clock_();
    saved_ = save();
    if (saved_ && added > 0)
        savePerRecord_ = std::max<nanoseconds>(nanoseconds(1), (clock_() - saveStart) / added);
}

bool ImportMerge::addNext(const QDateTime& now)
{
    const qsizetype items = data_.items().size();
    const qsizetype snippets = data_.snippets().size();
    const qsizetype index = processed_;
    bool added = false;
    if (index < items) {
        added = addItem(index, now);
    } else if (index < items + snippets) {
        const SnippetDTO& record = data_.snippets()[index - items];
        if (!storedSnippets_)
            storedSnippets_ = idsOf(library_.snippets());
        added = !storedSnippets_->contains(record.id());
        if (added) {
            storedSnippets_->insert(record.id());
            library_.context().insert(makeSnippet(record));
        }
    } else {
        const ClipboardCollectionDTO& record = data_.collections()[index - items - snippets];
        if (!storedGroups_)
            storedGroups_ = idsOf(library_.collections());
        added = !storedGroups_->contains(record.id());
        if (added) {
            storedGroups_->insert(record.id());
            library_.context().insert(makeClipboardCollection(record));
        }
    }
    libraryTouched_ = libraryTouched_ || (added && index >= items);
    ++processed_;
    return added;
}

bool ImportMerge::addItem(qsizetype index, const QDateTime& now)
{
    if (index >= lookedUpTo_)
        lookUpStoredItems(index);
    const ClipboardItemDTO& record = data_.items()[index];
    if (storedAhead_.contains(record.id()) || seen_.contains(record.id())) {
        ++skippedItems_;
        return false;
    }
    seen_.insert(record.id());
    const std::shared_ptr<ClipboardItem> item = makeClipboardItem(record);
    item->setCleanupClock(now);
    history_.context().insert(item);
    ++importedItems_;
    return true;
}

void ImportMerge::lookUpStoredItems(qsizetype from)
{
    lookedUpTo_ = std::min(itemCount(), from + lookUpBatch);
    QList<QUuid> ids;
    ids.reserve(lookedUpTo_ - from);
    for (qsizetype i = from; i < lookedUpTo_; ++i)
        ids.push_back(data_.items()[i].id());
    // Unsaved inserts count too: an earlier import whose save still waits in the save path.
    const std::vector<QUuid> stored =
        history_.context().fetchValues(ClipboardItem::Fields::id, platform::FetchDescriptor<ClipboardItem>{
                                                                      .predicate = ClipboardItem::Fields::id.isIn(ids)});
    storedAhead_ = QSet<QUuid>(stored.begin(), stored.end());
}

bool ImportMerge::save()
{
    bool allSaved = history_.flush();
    if (libraryTouched_ && libraryIsSeparate())
        allSaved = library_.flush() && allSaved;
    if (libraryTouched_) {
        library_.refreshSnippets();
        library_.refreshCollections();
    }
    return allSaved;
}

bool ImportMerge::waitsForOwnWriter() const
{
    return !saved_ && history_.recovery().isWaitingForOwnWriter(history_.context());
}

bool ImportMerge::libraryIsSeparate() const
{
    return &library_.context() != &history_.context() || &library_.recovery() != &history_.recovery();
}
