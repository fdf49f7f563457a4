#include "Marbletab/Services/ClipboardManager.h"

#include "Marbletab/Models/FileReference.h"
#include "Marbletab/Persistence/SnippetManager.h"
#include "Marbletab/Persistence/StorageManager.h"
#include "Marbletab/Services/DemoMode/DemoModeController.h"
#include "Marbletab/Services/LinkPreviewManager.h"
#include "Marbletab/Services/MountSnapshot.h"
#include "Marbletab/Services/Statistics/AnalyticsManager.h"
#include "Marbletab/Services/TempFileWriter.h"
#include "Marbletab/Services/VolumeMonitor.h"
#include "Marbletab/Utilities/Calendar.h"
#include "Platform/Logging.h"
#include "Platform/Paths.h"
#include "Platform/UserDefaults.h"
#include "Platform/UserNotifications.h"
#include "Platform/Workspace.h"

#include <QCoreApplication>
#include <QDir>
#include <QPointer>

TOVAN_LOGGING_CATEGORY(lcClipboardManager, "ClipboardManager")

namespace {
constexpr int pollingIntervalMs = 500;
}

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
    Dependencies d;
    d.pasteboard = &platform::Pasteboard::general();
    d.frontmostAppName = &Dependencies::frontmostOtherAppName;
    d.storage = &StorageManager::shared();
    d.snippets = &SnippetManager::shared();
    d.settings = &platform::UserDefaults::standard();
    d.now = [] { return QDateTime::currentDateTimeUtc(); };
    d.schedule = [](double seconds, std::function<void()> work) -> std::function<void()> {
        auto* timer = new QTimer;
        timer->setSingleShot(true);
        QObject::connect(timer, &QTimer::timeout, timer, [timer, work = std::move(work)] {
            timer->deleteLater();
            work();
        });
        timer->start(static_cast<int>(seconds * 1000.0));
        return [guard = QPointer<QTimer>(timer)] {
            if (guard) {
                guard->stop();
                guard->deleteLater();
            }
        };
    };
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
    d.isDemoActive = [] { return DemoModeController::shared().isActive(); };
    d.bufferCapture = [](const ItemPtr& item) { return DemoModeController::shared().bufferCapture(item); };
    d.isTestRun = [] { return platform::isTestRun(); };
    d.mountedVolumes = [] { return MountSnapshot::current(); };
    d.nonLocalVolumes = [] { return FileReference::nonLocalVolumeRoots(); };
    d.homePath = QDir::homePath();
    return d;
}

ClipboardManager& ClipboardManager::shared()
{
    static ClipboardManager* instance = new ClipboardManager(Dependencies::live());
    return *instance;
}

ClipboardManager::ClipboardManager(Dependencies dependencies, QObject* parent)
    : QObject(parent), d_(std::move(dependencies)), cleanupDefaults_(d_.settings)
{
    if (!d_.recordClipboard)
        d_.recordClipboard = [](const ClipboardItem&, qsizetype) {};
    if (!d_.isDemoActive)
        d_.isDemoActive = [] { return false; };
    if (!d_.bufferCapture)
        d_.bufferCapture = [](const ItemPtr&) { return true; };
    if (!d_.now)
        d_.now = [] { return QDateTime::currentDateTimeUtc(); };
    if (!d_.isTestRun)
        d_.isTestRun = [] { return platform::isTestRun(); };
    loadItemsInSlices();
}

ClipboardManager::~ClipboardManager()
{
    if (pendingCleanupSweep_)
        pendingCleanupSweep_();
    for (const auto& connection : cleanupObservers_)
        QObject::disconnect(connection);
}

// --- Published state ---------------------------------------------------------------------------

void ClipboardManager::setItems(ItemList items)
{
    std::swap(deletedBatches_, setAsideBatches_);
    if (!d_.isDemoActive())
        setAsideBatches_.clear();
    replaceItems(std::move(items));
}

void ClipboardManager::replaceItems(ItemList items)
{
    Q_EMIT objectWillChange();
    items_ = std::move(items);
    slotsDirty_ = true;
    Q_EMIT itemsChanged();
}

void ClipboardManager::setPrivacyMode(bool on)
{
    if (!on && captureHold_) {
        captureHold_.reset();
        captureHoldOverridden_ = true;
    }
    applyPrivacyMode(on);
}

void ClipboardManager::applyPrivacyMode(bool on)
{
    Q_EMIT objectWillChange();
    isPrivacyMode_ = on;
    Q_EMIT privacyModeChanged(on);
}

void ClipboardManager::insertAtFront(const ItemPtr& item)
{
    Q_EMIT objectWillChange();
    items_.push_front(item);
    if (!slotsDirty_)
        slots_.insert(item->id(), --slotBase_);
    Q_EMIT itemsChanged();
}

void ClipboardManager::removeById(const QSet<QUuid>& ids)
{
    Q_EMIT objectWillChange();
    std::erase_if(items_, [&](const ItemPtr& entry) { return ids.contains(entry->id()); });
    slotsDirty_ = true;
    // No copy of a deleted item's text or image stays behind in the private folder.
    for (const QUuid& id : ids)
        d_.discardItemFiles(id);
    Q_EMIT itemsChanged();
}

std::optional<qint64> ClipboardManager::indexOf(const QUuid& id) const
{
    if (slotsDirty_) {
        slots_.clear();
        slots_.reserve(static_cast<qsizetype>(items_.size()));
        // Walk from the back so that the first entry with an id wins.
        for (qint64 i = static_cast<qint64>(items_.size()) - 1; i >= 0; --i)
            slots_.insert(items_[static_cast<size_t>(i)]->id(), i);
        const_cast<ClipboardManager*>(this)->slotBase_ = 0;
        slotsDirty_ = false;
    }
    const auto it = slots_.constFind(id);
    if (it == slots_.constEnd())
        return std::nullopt;
    return *it - slotBase_;
}

ClipboardManager::ItemPtr ClipboardManager::item(const QUuid& id) const
{
    const auto index = indexOf(id);
    if (!index)
        return nullptr;
    return items_[static_cast<size_t>(*index)];
}

void ClipboardManager::flushHistory()
{
    d_.storage->flush();
}

// --- Poll --------------------------------------------------------------------------------------

void ClipboardManager::startMonitoring()
{
    // Copies made before monitoring began are not captured.
    while (d_.pasteboard->takeNextCopy()) {
    }
    changeCount_ = d_.pasteboard->changeCount();
    if (!timer_) {
        timer_ = new QTimer(this);
        timer_->setInterval(pollingIntervalMs);
        connect(timer_, &QTimer::timeout, this, &ClipboardManager::pollTick);
    }
    if (d_.pasteboard->announcesChanges()) {
        // Nothing runs while nothing is copied: the app sleeps until the clipboard changes. The
        // look runs on a turn of its own, as a poll's would.
        timer_->setSingleShot(true);
        connect(d_.pasteboard, &platform::Pasteboard::changed, this, &ClipboardManager::pollTick,
                static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::UniqueConnection));
    } else {
        timer_->start();
    }
    platform::printLine(QStringLiteral("ClipboardManager: Started monitoring"));
}

void ClipboardManager::pollTick()
{
    if (isBatchPasting) {
        // The batch's end is no change of the clipboard: what came meanwhile is looked at after it.
        if (timer_ && timer_->isSingleShot())
            timer_->start();
        return;
    }
    captureNewCopies();
}

void ClipboardManager::captureNewCopies()
{
    if (longTextInHand_)
        return; // the copies after it are taken once it is in, in the order they were made
    const qint64 current = d_.pasteboard->changeCount();
    const bool moved = current != changeCount_;
    if (!moved && !copiesMayWait_)
        return;
    changeCount_ = current;
    copiesMayWait_ = false;
    bool captured = false;
    while (d_.pasteboard->takeNextCopy()) {
        captureClipboard();
        d_.pasteboard->releaseReadContents();
        captured = true;
        if (longTextInHand_) {
            copiesMayWait_ = true;
            return;
        }
    }
    if (!captured && moved) {
        captureClipboard();
        d_.pasteboard->releaseReadContents();
    }
}

void ClipboardManager::syncChangeCountToPasteboard()
{
    changeCount_ = d_.pasteboard->changeCount();
}

// --- Mutations ---------------------------------------------------------------------------------

void ClipboardManager::addItem(const ItemPtr& item)
{
    // A real copy made during demo mode is stored as it comes (a crash must not lose it) and
    // listed once demo mode ends; a repeat of the copy before it is not kept.
    const bool demo = d_.isDemoActive();
    if (demo && !d_.bufferCapture(item))
        return;
    // Captures go in in the order they were made. A large image or a long text is first written
    // into the store off the main thread, so that its save writes only the item's row; captures
    // after it wait.
    const auto image = item->imageData();
    const bool largeImage = image && image->size() >= largeImageBytes;
    const bool longText = !image && item->isContentResident() && item->contentLength() >= longTextLength;
    pendingInserts_.push_back({item, !largeImage && !longText, !demo});
    if (!largeImage && !longText) {
        QMetaObject::invokeMethod(this, [this] { insertReadyCaptures(); }, Qt::QueuedConnection);
        return;
    }
    auto& container = d_.storage->context().container();
    auto writtenAhead = [this, alive = std::weak_ptr<int>(lifetime_), item] {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [this, alive, item] {
                if (alive.expired())
                    return;
                for (auto& pending : pendingInserts_)
                    if (pending.item == item)
                        pending.ready = true;
                insertReadyCaptures();
            },
            Qt::QueuedConnection);
    };
    if (largeImage)
        container.prewriteExternal(ClipboardItem::Fields::imageData, *image, std::move(writtenAhead));
    else
        container.prewriteLongText(ClipboardItem::Fields::content, item->content(), std::move(writtenAhead));
}

void ClipboardManager::insertReadyCaptures()
{
    while (!pendingInserts_.empty() && pendingInserts_.front().ready) {
        const PendingInsert pending = pendingInserts_.front();
        pendingInserts_.pop_front();
        if (pending.listed) {
            // Demo mode began while it was written ahead: it waits for demo mode's end like
            // the copies made since.
            if (!d_.isDemoActive())
                insertAtFront(pending.item);
            else if (!d_.bufferCapture(pending.item))
                continue;
        }
        d_.storage->context().insert(pending.item);
        flushHistory();
    }
}

int ClipboardManager::removeItems(const QList<QUuid>& ids)
{
    const QSet<QUuid> wanted(ids.begin(), ids.end());
    std::vector<ItemPtr> matched;
    for (const auto& entry : items_)
        if (wanted.contains(entry->id()))
            matched.push_back(entry);
    if (matched.empty())
        return 0;
    deleteItems(matched);
    return static_cast<int>(matched.size());
}

int ClipboardManager::clearHistory(const QList<QUuid>& ids)
{
    const int removed = removeItems(ids);
    QSet<QString> links;
    for (const auto& entry : items_)
        if (contentTypeOrText(entry->contentTypeRaw()) == ContentType::url)
            links.insert(entry->content());
    if (d_.pruneLinkPreviews)
        d_.pruneLinkPreviews(links);
    return removed;
}

ClipboardManager::ItemPtr ClipboardManager::detachedCopy(const ClipboardItem& source) const
{
    // Reading the byte fields here loads them before the delete is saved.
    return std::make_shared<ClipboardItem>(
        source.id(), source.content(), contentTypeOrText(source.contentTypeRaw()), source.timestamp(),
        source.lastUsedAt(), source.useCount(), source.isPinned(), source.cleanupClock(), source.imageData(),
        source.rtfData(), source.htmlData(), source.vectorData(), source.vectorUTI(), source.fileURL(),
        source.fileDisplayName(), source.tags(), source.collectionIDs(), source.sourceApp(), source.notes());
}

void ClipboardManager::deleteItems(const std::vector<ItemPtr>& items)
{
    if (items.empty())
        return;
    DeletedBatch batch;
    batch.copies.reserve(items.size());
    for (const auto& entry : items) {
        batch.copies.push_back(detachedCopy(*entry));
        batch.stored = batch.stored && entry->modelContext();
    }
    deletedBatches_.push_back(std::move(batch));
    constexpr size_t maxBatches = 10;
    if (deletedBatches_.size() > maxBatches)
        deletedBatches_.erase(deletedBatches_.begin(),
                              deletedBatches_.begin() + static_cast<std::ptrdiff_t>(deletedBatches_.size() - maxBatches));

    // One list change for the whole call; the store still saves per item.
    QSet<QUuid> ids;
    for (const auto& entry : items)
        ids.insert(entry->id());
    removeById(ids);
    auto& context = d_.storage->context();
    for (const auto& entry : items) {
        context.remove(entry);
        flushHistory();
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
    DeletedBatch batch = std::move(deletedBatches_.back());
    deletedBatches_.pop_back();
    if (!batch.stored) {
        // Demo items come back into the list they were shown in, never into the store.
        Q_EMIT objectWillChange();
        for (auto copy = batch.copies.rbegin(); copy != batch.copies.rend(); ++copy)
            items_.push_front(*copy);
        slotsDirty_ = true;
        Q_EMIT itemsChanged();
        return static_cast<int>(batch.copies.size());
    }
    restampForRestore(batch.copies, d_.now());
    auto& context = d_.storage->context();
    for (const auto& copy : batch.copies) {
        context.insert(copy);
        flushHistory();
    }
    loadItems();
    return static_cast<int>(batch.copies.size());
}

void ClipboardManager::removeFromGroup(const ItemPtr& item, const QUuid& collectionID)
{
    d_.snippets->removeItemFromCollection(item->id(), collectionID);
    const bool wasPinned = item->isPinned();
    item->setIsPinned(d_.snippets->isItemInAnyCollection(item->id()));
    if (wasPinned && !item->isPinned())
        item->setCleanupClock(d_.now());
    flushHistory();
    Q_EMIT objectWillChange();
}

void ClipboardManager::reconcileReservoirMembership()
{
    if (!historyLoaded_) {
        qCWarning(lcClipboardManager) << "Group reconciliation skipped: the history could not be read";
        return;
    }
    QSet<QUuid> valid;
    valid.reserve(static_cast<qsizetype>(items_.size()));
    for (const auto& entry : items_)
        valid.insert(entry->id());
    d_.snippets->pruneDanglingItemIDs(valid);

    // One set of every member instead of asking per item.
    QSet<QUuid> members;
    for (const auto& group : d_.snippets->collections())
        for (const auto& id : group->itemIDs())
            members.insert(id);

    bool changed = false;
    for (const auto& entry : items_) {
        const bool inGroup = members.contains(entry->id());
        if (entry->isPinned() && !inGroup) {
            d_.snippets->addItemToCollection(entry->id(), ClipboardCollection::savedGroupID());
            members.insert(entry->id());
            changed = true;
        } else if (!entry->isPinned() && inGroup) {
            entry->setIsPinned(true);
            flushHistory();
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
    if (!historyLoaded_) {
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
    for (const auto& entry : items_)
        if (entry->isPinned())
            pinned.append(entry->id());
    d_.snippets->addItemsToCollection(pinned, ClipboardCollection::savedGroupID());
    const qint64 count = pinned.size();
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
    const QList<QUuid> ids = group->itemIDs();
    std::vector<ItemPtr> members;
    for (const auto& id : ids)
        if (auto entry = item(id))
            members.push_back(entry);

    if (!keepItems) {
        d_.snippets->deleteCollection(group);
        // An item another group still holds is not deleted with this one.
        std::erase_if(members, [this](const ItemPtr& member) { return d_.snippets->isItemInAnyCollection(member->id()); });
        deleteItems(members);
        return;
    }
    for (const auto& id : ids)
        d_.snippets->addItemToCollection(id, ClipboardCollection::savedGroupID());
    d_.snippets->deleteCollection(group);
    for (const auto& member : members) {
        member->setIsPinned(true);
        flushHistory();
    }
    Q_EMIT objectWillChange();
}

void ClipboardManager::loadItems()
{
    if (d_.isDemoActive())
        return;
    const bool wasLoading = !isHistoryLoaded();
    pendingRows_.clear();
    auto loaded = d_.storage->loadItems();
    historyLoaded_ = loaded.has_value();
    if (!loaded)
        return; // an unread history is not an empty one
    replaceItems(ItemList(std::make_move_iterator(loaded->begin()), std::make_move_iterator(loaded->end())));
    if (wasLoading)
        Q_EMIT historyLoaded();
}

namespace {
// The first slice is what a launch waits for; later slices are sized for a short turn each.
constexpr size_t firstSliceRows = 2000;
constexpr size_t sliceRows = 10000;
}

void ClipboardManager::loadItemsInSlices()
{
    if (d_.isDemoActive())
        return;
    std::optional<std::vector<qint64>> rows = d_.storage->historyRowOrder();
    if (!rows) {
        historyLoaded_ = false;
        return; // an unread history is not an empty one
    }
    if (rows->size() <= firstSliceRows) {
        loadItems();
        return;
    }
    historyLoaded_ = false;
    pendingRows_ = std::move(*rows);
    nextPendingRow_ = 0;
    replaceItems({});
    loadNextSlice();
}

void ClipboardManager::loadNextSlice()
{
    if (pendingRows_.empty())
        return;
    if (d_.isDemoActive()) {
        // Demo mode shows its own list; leaving it reloads the history whole.
        pendingRows_.clear();
        return;
    }
    const size_t count = std::min(nextPendingRow_ == 0 ? firstSliceRows : sliceRows, pendingRows_.size() - nextPendingRow_);
    const auto first = pendingRows_.begin() + qsizetype(nextPendingRow_);
    const std::vector<qint64> slice(first, first + qsizetype(count));
    nextPendingRow_ += count;
    auto loaded = d_.storage->itemsOfRows(slice);
    if (!loaded) {
        // The list stays partial and is not taken for the whole history.
        qCWarning(lcClipboardManager) << "Loading the history stopped: a slice could not be read";
        pendingRows_.clear();
        return;
    }
    Q_EMIT objectWillChange();
    for (auto& entry : *loaded)
        items_.push_back(std::move(entry));
    slotsDirty_ = true;
    const bool done = nextPendingRow_ >= pendingRows_.size();
    if (done) {
        pendingRows_.clear();
        historyLoaded_ = true;
    }
    Q_EMIT itemsChanged();
    if (done)
        Q_EMIT historyLoaded();
    else
        QMetaObject::invokeMethod(this, &ClipboardManager::loadNextSlice, Qt::QueuedConnection);
}

void ClipboardManager::whenHistoryLoaded(std::function<void()> work)
{
    if (isHistoryLoaded()) {
        work();
        return;
    }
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
        insertAtFront(capture);
    if (!captures.empty())
        flushHistory();
}

void ClipboardManager::recordUse(const std::vector<ItemPtr>& items)
{
    if (items.empty())
        return;
    const QDateTime now = d_.now();
    const Calendar calendar = Calendar::current();
    for (const auto& entry : items) {
        const auto last = entry->lastUsedAt();
        if (!last || !calendar.isSameDay(*last, now))
            entry->setUseCount(entry->useCount() + 1);
        entry->setLastUsedAt(now);
        flushHistory();
    }
    Q_EMIT objectWillChange();
}
