/*
 * Builds the parts of the clipboard history around one list and one store, passes on their
 * signals, and carries out the changes that touch several of them at once. The constructor wires
 * the parts and then starts the history load; the launch-time repairs that judge the whole history
 * first check that it was read. A delete copies its items into a batch before they leave the list
 * and the store, and undo works backwards from the newest batch. Pins and group membership are two
 * records of one fact, so the group methods change both.
 */
#include "Marbletab/Services/ClipboardManager.h"

#include "Marbletab/Models/FileReference.h"
#include "Marbletab/Persistence/SnippetManager.h"
#include "Marbletab/Persistence/StorageManager.h"
#include "Marbletab/Services/DemoMode/DemoModeController.h"
#include "Marbletab/Services/LinkPreviewManager.h"
#include "Marbletab/Services/MountSnapshot.h"
#include "Marbletab/Services/SharedDemoMode.h"
#include "Marbletab/Services/Statistics/AnalyticsManager.h"
#include "Marbletab/Services/TempFileWriter.h"
#include "Marbletab/Services/VolumeMonitor.h"
#include "Marbletab/Utilities/Calendar.h"
#include "Platform/Logging.h"
#include "Platform/UserDefaults.h"
#include "Platform/UserNotifications.h"
#include "Platform/Workspace.h"

#include <QPointer>
#include <QTimer>

TOVAN_LOGGING_CATEGORY(lcClipboardManager, "ClipboardManager")

std::optional<QString> ClipboardManager::Dependencies::frontmostOtherAppName()
{
    const auto app = platform::Workspace::shared().frontmostApplication();
    // With our own window in front (the overlay, a sheet) the copy came from a program without a
    // window of its own, such as xclip: not from us, and from no known application.
    if (!app || app->name.isEmpty() || app->pid == platform::Workspace::ownPid())
        return std::nullopt;
    return app->name;
}

ClipboardManager::Dependencies ClipboardManager::Dependencies::live()
{
    // The pointers set here are borrowed from process-wide objects, and the manager keeps using
    // them for its whole life without owning them.
    Dependencies d;
    d.pasteboard = &platform::Pasteboard::general();
    d.frontmostAppName = &Dependencies::frontmostOtherAppName;
    d.storage = &StorageManager::shared();
    d.snippets = &SnippetManager::shared();
    d.settings = &platform::UserDefaults::standard();
    d.now = [] { return QDateTime::currentDateTimeUtc(); };
    // The timer has no parent and manages its own lifetime: it is deleted after it fires or when
    // it is cancelled. The returned function does the cancelling, and ignoring it is fine.
    d.schedule = [](double seconds, std::function<void()> work) -> std::function<void()> {
        auto* timer = new QTimer;
        timer->setSingleShot(true);
        // deleteLater() only marks the timer for deletion once control is back in the event loop,
        // so this closure and the work it holds stay alive while the work runs.
        QObject::connect(timer, &QTimer::timeout, timer, [timer, work = std::move(work)] {
            timer->deleteLater();
            work();
        });
        // The delay is cut to whole milliseconds: 0.25 seconds gives 250, and 0.0015 gives 1.
        timer->start(static_cast<int>(seconds * 1000.0));
        // QPointer becomes null when the timer is destroyed, so cancelling after the work has run,
        // or cancelling twice, does nothing.
        return [guard = QPointer<QTimer>(timer)] {
            if (guard) {
                guard->stop();
                guard->deleteLater();
            }
        };
    };
    // Passing the receiver as the connection's context ends the subscription when the receiver is
    // destroyed, so the handler cannot outlive it.
    d.observeVolumeEvents = [](QObject* receiver, std::function<void()> handler) {
        return QObject::connect(&VolumeMonitor::shared(), &VolumeMonitor::mountPointsChanged, receiver,
                                std::move(handler));
    };
    d.pruneLinkPreviews = [](const QSet<QString>& liveURLs) { LinkPreviewManager::shared().pruneCache(liveURLs); };
    d.discardItemFiles = &TempFileWriter::discard;
    d.notify = [](const QString& message) {
        platform::UserNotifications::shared().post(QStringLiteral("Tovan"), message);
    };
    d.recordClipboard = [](const ClipboardItem& item, qsizetype characters) {
        AnalyticsManager::shared().recordClipboard(item, characters);
    };
    d.isDemoActive = [] { return sharedDemoMode().isActive(); };
    d.bufferCapture = [](const ItemPtr& item) { return sharedDemoMode().bufferCapture(item); };
    d.mountedVolumes = [] { return MountSnapshot::current(); };
    d.nonLocalVolumes = [] { return FileReference::nonLocalVolumeRoots(); };
    return d;
}

namespace {

// The optional dependencies, filled in where a caller left them out.
ClipboardManager::Dependencies withDefaults(ClipboardManager::Dependencies d)
{
    if (!d.recordClipboard)
        d.recordClipboard = [](const ClipboardItem&, qsizetype) {};
    if (!d.isDemoActive)
        d.isDemoActive = [] { return false; };
    // True means the capture was kept, so without demo mode no capture is taken for a repeat.
    if (!d.bufferCapture)
        d.bufferCapture = [](const ClipboardManager::ItemPtr&) { return true; };
    if (!d.now)
        d.now = [] { return QDateTime::currentDateTimeUtc(); };
    return d;
}

} // namespace

ClipboardManager& ClipboardManager::shared()
{
    // Created on first use, which also starts loading the history. The object is never deleted, so
    // no destructor of it runs during static destruction at exit, when other shared objects may
    // already be gone.
    static ClipboardManager* instance = new ClipboardManager(Dependencies::live());
    return *instance;
}

// Members are initialised in the order the header declares them, not the order written here. Each
// part takes references to parts declared above it, and d_ comes first so that the defaults are
// filled in before anyone copies a function from it. Moving a declaration in the header can
// therefore hand out a reference to a part not yet built. The pasteboard, storage, snippets and
// settings pointers are dereferenced here and must not be null.
ClipboardManager::ClipboardManager(Dependencies dependencies, QObject* parent)
    : QObject(parent),
      d_(withDefaults(std::move(dependencies))),
      list_(d_.discardItemFiles),
      loader_(*d_.storage, list_, d_.isDemoActive),
      privacy_(*d_.settings, *d_.snippets, d_.notify),
      saveQueue_(*d_.storage, list_, {d_.isDemoActive, d_.bufferCapture}),
      capture_({*d_.pasteboard, privacy_, *d_.snippets, list_, saveQueue_, d_.frontmostAppName, d_.now,
                d_.recordClipboard, [this] { return isBatchPasting; }}),
      writer_(*d_.pasteboard, capture_, d_.schedule),
      sweep_({*d_.storage, list_, d_.settings, [this] { return loader_.isLoaded(); }, d_.isDemoActive, d_.now,
              d_.schedule, d_.observeVolumeEvents}),
      missingFiles_({*d_.storage, list_, d_.mountedVolumes, d_.nonLocalVolumes})
{
    connect(&list_, &HistoryList::willChange, this, &ClipboardManager::objectWillChange);
    connect(&list_, &HistoryList::changed, this, &ClipboardManager::itemsChanged);
    connect(&privacy_, &CapturePrivacy::willChange, this, &ClipboardManager::objectWillChange);
    connect(&privacy_, &CapturePrivacy::privacyModeChanged, this, &ClipboardManager::privacyModeChanged);
    connect(&loader_, &HistoryLoader::loaded, this, &ClipboardManager::historyLoaded);
    // Comes after the connections, so that no signal of the load can be sent before someone is
    // listening.
    loader_.loadInSlices();
}

void ClipboardManager::setItems(ItemList items)
{
    // Entering demo mode with one real batch A leaves the undo stack empty and A set aside.
    // Leaving swaps A back and the demo batches out, and the clear below drops those.
    // isDemoActive() must already answer for the list being installed, not for the one being
    // replaced.
    std::swap(deletedBatches_, setAsideBatches_);
    if (!d_.isDemoActive())
        setAsideBatches_.clear();
    list_.replace(std::move(items));
}

// --- Mutations ---------------------------------------------------------------------------------

int ClipboardManager::removeItems(const QList<QUuid>& ids)
{
    // Ids that are not in the list are ignored and repeated ids count once: asking for a, a and x
    // when only a is listed returns 1.
    const QSet<QUuid> wanted(ids.begin(), ids.end());
    std::vector<ItemPtr> matched;
    for (const auto& entry : list_.items())
        if (wanted.contains(entry->id()))
            matched.push_back(entry);
    if (matched.empty())
        return 0;
    // The matches were gathered into their own vector first, because deleteItems() changes the
    // list that the loop above walks.
    deleteItems(matched);
    return static_cast<int>(matched.size());
}

int ClipboardManager::clearHistory(const QList<QUuid>& ids)
{
    const int removed = removeItems(ids);
    // Collected after the removal, so a link that was deleted once but is still held by another
    // item keeps its preview.
    QSet<QString> links;
    for (const auto& entry : list_.items())
        if (contentTypeOrText(entry->contentTypeRaw()) == ContentType::url)
            links.insert(entry->content());
    if (d_.pruneLinkPreviews)
        d_.pruneLinkPreviews(links);
    return removed;
}

// The copy keeps the id of its source, so whatever refers to the item by id matches again after an
// undo.
ClipboardManager::ItemPtr ClipboardManager::detachedCopy(const ClipboardItem& source) const
{
    // Reading the byte fields here loads them before the delete is saved.
    return std::make_shared<ClipboardItem>(
        source.id(), source.content(), contentTypeOrText(source.contentTypeRaw()), source.timestamp(),
        source.lastUsedAt(), source.useCount(), source.isPinned(), source.cleanupClock(), source.imageData(),
        source.rtfData(), source.htmlData(), source.vectorData(), source.vectorUTI(), source.fileURL(),
        source.fileDisplayName(), source.tags(), source.collectionIDs(), source.sourceApp(), source.notes());
}

// Pass a vector of its own, not a reference to the list's contents: `items` is read again after
// the list has been changed.
void ClipboardManager::deleteItems(const std::vector<ItemPtr>& items)
{
    // An empty batch would use up an undo step that restores nothing.
    if (items.empty())
        return;
    DeletedBatch batch;
    batch.copies.reserve(items.size());
    for (const auto& entry : items) {
        batch.copies.push_back(detachedCopy(*entry));
        // One item without a context marks the whole batch as not stored. This has to be read
        // before the removal below takes the items out of the store.
        batch.stored = batch.stored && entry->modelContext();
    }
    deletedBatches_.push_back(std::move(batch));
    constexpr size_t maxBatches = 10;
    // The oldest batches are at the front and go first: an eleventh delete drops exactly one.
    if (deletedBatches_.size() > maxBatches)
        deletedBatches_.erase(deletedBatches_.begin(),
                              deletedBatches_.begin() + static_cast<std::ptrdiff_t>(deletedBatches_.size() - maxBatches));

    // One list change for the whole call; the store still saves per item.
    QSet<QUuid> ids;
    for (const auto& entry : items)
        ids.insert(entry->id());
    list_.remove(ids);
    auto& context = d_.storage->context();
    for (const auto& entry : items) {
        context.remove(entry);
        d_.storage->flush();
    }
}

void ClipboardManager::restampForRestore(const std::vector<ItemPtr>& items, const QDateTime& date)
{
    for (const auto& entry : items)
        entry->setCleanupClock(date);
}

int ClipboardManager::undoLastDelete()
{
    if (deletedBatches_.empty())
        return 0;
    // The newest batch is taken off the stack before it is restored, so each call goes one delete
    // further back.
    DeletedBatch batch = std::move(deletedBatches_.back());
    deletedBatches_.pop_back();
    if (!batch.stored) {
        // Demo items come back into the list they were shown in, never into the store.
        list_.insertAllAtFront({batch.copies.rbegin(), batch.copies.rend()});
        return static_cast<int>(batch.copies.size());
    }
    // Done before the inserts, so that each flush already saves the new cleanup clock and not the
    // old one carried over by detachedCopy().
    restampForRestore(batch.copies, d_.now());
    auto& context = d_.storage->context();
    for (const auto& copy : batch.copies) {
        context.insert(copy);
        d_.storage->flush();
    }
    // The loop above puts the copies into the store only; the list gets them through this reload.
    loadItems();
    return static_cast<int>(batch.copies.size());
}

void ClipboardManager::removeFromGroup(const ItemPtr& item, const QUuid& collectionID)
{
    d_.snippets->removeItemFromCollection(item->id(), collectionID);
    const bool wasPinned = item->isPinned();
    // The pin is worked out again from the remaining groups, so the membership has to be removed
    // first. An item in two groups stays pinned after leaving the first and loses its pin on
    // leaving the second.
    item->setIsPinned(d_.snippets->isItemInAnyCollection(item->id()));
    // The cleanup clock restarts only at the moment the pin is lost; an item that was not pinned
    // keeps its clock.
    if (wasPinned && !item->isPinned())
        item->setCleanupClock(d_.now());
    d_.storage->flush();
    Q_EMIT objectWillChange();
}

void ClipboardManager::reconcileReservoirMembership()
{
    if (!loader_.isLoaded()) {
        qCWarning(lcClipboardManager) << "Group reconciliation skipped: the history could not be read";
        return;
    }
    QSet<QUuid> valid;
    valid.reserve(static_cast<qsizetype>(list_.items().size()));
    for (const auto& entry : list_.items())
        valid.insert(entry->id());
    d_.snippets->pruneDanglingItemIDs(valid);

    // One set of every member instead of asking per item.
    QSet<QUuid> members;
    for (const auto& group : d_.snippets->collections())
        for (const auto& id : group->itemIDs())
            members.insert(id);

    bool changed = false;
    // Repairs go towards keeping items: a pinned item without a group joins Saved, and an unpinned
    // member of a group becomes pinned. Nothing is unpinned here.
    for (const auto& entry : list_.items()) {
        const bool inGroup = members.contains(entry->id());
        if (entry->isPinned() && !inGroup) {
            d_.snippets->addItemToCollection(entry->id(), ClipboardCollection::savedGroupID());
            members.insert(entry->id());
            changed = true;
        } else if (!entry->isPinned() && inGroup) {
            entry->setIsPinned(true);
            d_.storage->flush();
            changed = true;
        }
    }
    if (changed)
        Q_EMIT objectWillChange();
}

void ClipboardManager::migratePinnedToSavedIfNeeded(platform::UserDefaults& defaults)
{
    const QString flag = QStringLiteral("didMigratePinnedToSaved_v1");
    if (defaults.storedBool(flag).value_or(false))
        return;
    if (!loader_.isLoaded()) {
        qCWarning(lcClipboardManager) << "pin→Saved migration postponed: the history could not be read";
        return;
    }
    if (!d_.snippets->ensureSavedGroup()) {
        qCWarning(lcClipboardManager) << "pin→Saved migration postponed: the Saved group could not be created";
        return;
    }
    // One change of the group for all pins: a save per item held a large history's launch for
    // seconds.
    QList<QUuid> pinned;
    for (const auto& entry : list_.items())
        if (entry->isPinned())
            pinned.append(entry->id());
    d_.snippets->addItemsToCollection(pinned, ClipboardCollection::savedGroupID());
    const qint64 count = pinned.size();
    // The flag below is set only after this save succeeds. With no pinned items the same path runs
    // with a count of 0 and still sets the flag.
    if (!d_.snippets->flush()) {
        qCWarning(lcClipboardManager) << "pin→Saved migration postponed: the Saved group could not be saved";
        return;
    }
    qCInfo(lcClipboardManager, "pin→Saved migration: backfilled %lld pinned item(s) into Saved",
           static_cast<long long>(count));
    defaults.set(flag, true);
}

void ClipboardManager::deleteGroup(const std::shared_ptr<ClipboardCollection>& group, bool keepItems)
{
    // The ids and the items behind them are taken while the group still exists. Ids with no listed
    // item are left out of `members`.
    const QList<QUuid> ids = group->itemIDs();
    std::vector<ItemPtr> members;
    for (const auto& id : ids)
        if (auto entry = item(id))
            members.push_back(entry);

    if (!keepItems) {
        // The group must be gone before the check below, or every member would still count as held
        // by a group. With members 1 and 2, and 2 also in another group, only 1 is deleted. The
        // delete can be undone for the items, but undo does not recreate the group.
        d_.snippets->deleteCollection(group);
        // An item another group still holds is not deleted with this one.
        std::erase_if(members, [this](const ItemPtr& member) { return d_.snippets->isItemInAnyCollection(member->id()); });
        deleteItems(members);
        return;
    }
    // Members join Saved before their group is deleted, so they are never without a group in
    // between.
    for (const auto& id : ids)
        d_.snippets->addItemToCollection(id, ClipboardCollection::savedGroupID());
    d_.snippets->deleteCollection(group);
    for (const auto& member : members) {
        member->setIsPinned(true);
        d_.storage->flush();
    }
    Q_EMIT objectWillChange();
}

void ClipboardManager::whenHistoryLoaded(std::function<void()> work)
{
    if (loader_.isLoaded()) {
        work();
        return;
    }
    // The closure has to disconnect itself, but its connection exists only once connect() returns.
    // The shared pointer gives it a place to find the handle later, and disconnecting before the
    // work keeps it to one run.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = connect(this, &ClipboardManager::historyLoaded, this, [connection, work = std::move(work)] {
        QObject::disconnect(*connection);
        work();
    });
}

void ClipboardManager::ingestBufferedCaptures(const std::vector<ItemPtr>& captures)
{
    // Stored when they were made (or waiting in the save path, or still being written ahead);
    // only the list is theirs to join now.
    for (const auto& capture : captures)
        list_.insertAtFront(capture);
    if (!captures.empty())
        d_.storage->flush();
}

void ClipboardManager::recordUse(const std::vector<ItemPtr>& items)
{
    if (items.empty())
        return;
    // One time is read for the whole call, so items used together get the same last-use date.
    const QDateTime now = d_.now();
    const Calendar calendar = Calendar::current();
    for (const auto& entry : items) {
        const auto last = entry->lastUsedAt();
        // Counts days of use, not single uses: twice on Monday and once on Tuesday adds 2. The old
        // date has to be compared before it is overwritten below.
        if (!last || !calendar.isSameDay(*last, now))
            entry->setUseCount(entry->useCount() + 1);
        entry->setLastUsedAt(now);
        d_.storage->flush();
    }
    Q_EMIT objectWillChange();
}
