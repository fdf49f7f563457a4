// Retention sweep and the missing-file scan.
#include "Marbletab/Services/ClipboardManager.h"

#include "Marbletab/Models/FileReference.h"
#include "Marbletab/Persistence/StorageManager.h"
#include "Marbletab/Utilities/SettingsKeys.h"
#include "Platform/UserDefaults.h"

#include <QPointer>
#include <QThreadPool>
#include <QTimer>

// --- Retention ---------------------------------------------------------------------------------

const QList<int>& ClipboardManager::retentionChoices()
{
    // Both retentionDays() and setRetentionDays() test against this list, so a period added here
    // is at once accepted for reading and for writing.
    static const QList<int> days{1, 7, 30, 90, 365};
    return days;
}

// The stored value itself is not corrected. A stored 45, for example, stays in the settings and
// reads as the default each time.
int ClipboardManager::retentionDays(const platform::UserDefaults& defaults)
{
    // A damaged or hand-edited value (0, a negative number, a period never offered) must not
    // make the sweep delete more than the user chose: it reads as the default.
    const qint64 days = SettingsKeys::historyRetentionDays.read(defaults);
    if (!retentionChoices().contains(days))
        return int(SettingsKeys::historyRetentionDays.defaultValue);
    return int(days);
}

// A period outside retentionChoices() returns false and leaves the stored one as it was. Saving a
// new period starts no sweep: applyCleanupPolicy() reads it on its next run.
bool ClipboardManager::setRetentionDays(int days, platform::UserDefaults& defaults)
{
    if (!retentionChoices().contains(days))
        return false;
    SettingsKeys::historyRetentionDays.write(defaults, days);
    return true;
}

// Takes effect once. A null hasExistingData means the answer is not known yet: nothing is written,
// so a later call can still decide.
void ClipboardManager::migrateHistoryCleanup(platform::UserDefaults& defaults, std::optional<bool> hasExistingData)
{
    using namespace SettingsKeys;
    if (historyCleanupMigrated.read(defaults) || !hasExistingData)
        return;
    // A period that is already stored is kept, whatever it is.
    if (!defaults.contains(historyRetentionDays.key()))
        historyRetentionDays.write(defaults, historyRetentionDays.defaultValue);
    // With existing data only the prompt is marked pending. The sweep stays off, because
    // applyCleanupPolicy() does nothing until historyCleanupArmed is set. Without existing data it
    // is armed right away.
    if (*hasExistingData)
        historyCleanupPromptPending.write(defaults, true);
    else
        historyCleanupArmed.write(defaults, true);
    // Written last, so that a run cut short before this point goes through the steps again.
    historyCleanupMigrated.write(defaults, true);
}

// Selects without deleting, in the order given. The comparison is strict: an item exactly as old
// as the cutoff stays.
std::vector<ClipboardManager::ItemPtr> ClipboardManager::itemsToSweep(const std::vector<ItemPtr>& items,
                                                                      const QDateTime& cutoff)
{
    std::vector<ItemPtr> victims;
    for (const auto& entry : items) {
        if (entry->isPinned())
            continue;
        // A set cleanup clock replaces the capture time. With a 30-day period, an item captured 40
        // days ago whose clock reads 5 days ago is kept.
        const QDateTime age = entry->cleanupClock().value_or(entry->timestamp());
        if (age < cutoff)
            victims.push_back(entry);
    }
    return victims;
}

// The rule of itemsToSweep() as a store query. The two must change together, or they would pick
// different items.
platform::FetchDescriptor<ClipboardItem> ClipboardManager::sweepDescriptor(const QDateTime& cutoff)
{
    using F = ClipboardItem::Fields;
    // An item's age is its retention clock, else its capture time.
    return {.predicate = F::isPinned == false &&
                         (F::cleanupClock < cutoff || (F::cleanupClock.isNull() && F::timestamp < cutoff))};
}

void ClipboardManager::applyCleanupPolicy()
{
    if (d_.isTestRun() || d_.isDemoActive())
        return;
    // A sweep in progress keeps its queue and cutoff, both of which are overwritten below.
    if (!SettingsKeys::historyCleanupArmed.read(*cleanupDefaults_) || isSweeping())
        return;
    const int days = retentionDays(*cleanupDefaults_);
    // The double factor keeps the product out of int arithmetic: 30 days are -2,592,000,000 ms,
    // beyond the range of a 32-bit int.
    sweepCutoff_ = d_.now().addMSecs(static_cast<qint64>(days * -86'400'000.0));
    // Once the whole history is listed it is all in memory: no store read is needed to select.
    const std::vector<ItemPtr> victims =
        historyLoaded_ ? itemsToSweep(std::vector<ItemPtr>(items_.begin(), items_.end()), sweepCutoff_)
                       : itemsToSweep(d_.storage->unpinnedItems(), sweepCutoff_);
    sweepQueue_.assign(victims.begin(), victims.end());
    removeSweepSlice();
}

// Removes at most sweepSlice items, then queues itself again until sweepQueue_ is empty, so a long
// sweep does not hold the event loop throughout.
void ClipboardManager::removeSweepSlice()
{
    if (d_.isDemoActive()) {
        sweepQueue_.clear(); // the list shows demo data now; the next sweep starts afresh
        return;
    }
    std::vector<ItemPtr> slice;
    // Victims that no longer qualify leave the queue without counting towards the slice.
    while (!sweepQueue_.empty() && slice.size() < sweepSlice) {
        ItemPtr victim = std::move(sweepQueue_.front());
        sweepQueue_.pop_front();
        // Deleted, saved or restored since the selection: the rule is asked again.
        if (!victim->isDeleted() && victim->modelContext() && !itemsToSweep({victim}, sweepCutoff_).empty())
            slice.push_back(std::move(victim));
    }
    if (!slice.empty()) {
        // Only the ids that remove() returns are taken off the list, not the whole slice.
        const QList<QUuid> removed = d_.storage->remove(slice);
        removeById(QSet<QUuid>(removed.begin(), removed.end()));
    }
    if (sweepQueue_.empty())
        return;
    QPointer<ClipboardManager> self(this);
    // A zero delay runs the next slice after control returns to the event loop, so waiting events
    // get a turn in between.
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->removeSweepSlice();
    });
}

// A new request replaces the waiting one: volume events at 0 s and 1 s, each asking for 2 s, give
// one sweep at 3 s. The stored cancel function is not cleared after the sweep has run, so it must
// tolerate a late call.
void ClipboardManager::scheduleCleanupSweep(double seconds)
{
    if (pendingCleanupSweep_)
        pendingCleanupSweep_();
    QPointer<ClipboardManager> self(this);
    pendingCleanupSweep_ = d_.schedule(seconds, [self] {
        if (self)
            self->applyCleanupPolicy();
    });
}

void ClipboardManager::startCleanupTriggers()
{
    // A second call would otherwise register another observer.
    if (!cleanupObservers_.empty())
        return;
    scheduleCleanupSweep(5.0);
    QPointer<ClipboardManager> self(this);
    cleanupObservers_.push_back(d_.observeVolumeEvents(this, [self] {
        if (self)
            self->scheduleCleanupSweep(2.0);
    }));
}

// --- Missing files -----------------------------------------------------------------------------

std::vector<ClipboardManager::FileRefSnapshot> ClipboardManager::fileRefSnapshots(const std::vector<ItemPtr>& items)
{
    // Plain copies, so that the worker in missingFileItemIDs() never touches the items.
    std::vector<FileRefSnapshot> snapshots;
    for (const auto& entry : items) {
        if (entry->isPinned())
            continue;
        const auto path = entry->fileURL();
        if (!path || path->isEmpty())
            continue;
        const auto type = fromString<ContentType>(entry->contentTypeRaw());
        if (type != ContentType::file && type != ContentType::image)
            continue;
        snapshots.push_back({entry->id(), *path, type == ContentType::image});
    }
    return snapshots;
}

QList<QUuid> ClipboardManager::missingFileCandidateIDs(const std::vector<FileRefSnapshot>& snapshots,
                                                       const QSet<QString>& mountedVolumes,
                                                       const QSet<QString>& nonLocalVolumes, const QString& iCloudRoot)
{
    QList<QUuid> missing;
    for (const auto& snapshot : snapshots) {
        if (snapshot.path.isEmpty())
            continue;
        QString resolvedPath;
        if (snapshot.path.startsWith(QLatin1String("file://"))) {
            const QUrl url(snapshot.path, QUrl::StrictMode);
            if (!url.isValid() || !url.isLocalFile())
                continue;
            resolvedPath = url.toLocalFile();
        } else {
            resolvedPath = QUrl::fromLocalFile(snapshot.path).toLocalFile();
        }
        // The added slash keeps a sibling such as "Mobile Documents Old" from matching.
        if (resolvedPath == iCloudRoot || resolvedPath.startsWith(iCloudRoot + QLatin1Char('/')))
            continue;
        // Files on non-local volumes are never reported, even when they cannot be found.
        if (const auto root = FileReference::volumeRoot(resolvedPath, mountedVolumes);
            root && nonLocalVolumes.contains(*root))
            continue;
        if (FileReference::resolve(snapshot.path, mountedVolumes).kind == FileReference::Resolved::Kind::missing)
            missing.append(snapshot.id);
    }
    return missing;
}

void ClipboardManager::missingFileItemIDs(std::function<void(QList<QUuid>)> completion)
{
    auto snapshots = fileRefSnapshots(d_.storage->unpinnedItems());
    QPointer<ClipboardManager> self(this);
    // mounted() and nonLocal() are called inside the worker, so both functions must be callable
    // off the main thread.
    QThreadPool::globalInstance()->start([self, snapshots = std::move(snapshots), mounted = d_.mountedVolumes,
                                          nonLocal = d_.nonLocalVolumes,
                                          iCloudRoot = QString(d_.homePath + QStringLiteral("/Library/Mobile Documents")),
                                          completion = std::move(completion)]() mutable {
        const QList<QUuid> found = missingFileCandidateIDs(snapshots, mounted(), nonLocal(), iCloudRoot);
        if (!self)
            return;
        QMetaObject::invokeMethod(
            self.data(),
            [self, found, completion = std::move(completion)] {
                QList<QUuid> result;
                if (self) {
                    const QSet<QUuid> wanted(found.begin(), found.end());
                    // Walks the current list, so candidates no longer in it drop out and the
                    // result follows list order.
                    for (const auto& entry : self->items_) {
                        if (!wanted.contains(entry->id()))
                            continue;
                        // An image item that holds its own bytes is still usable without its file,
                        // so it is not reported. A file item is reported either way.
                        if (contentTypeOrText(entry->contentTypeRaw()) == ContentType::file || !entry->hasImageData())
                            result.append(entry->id());
                    }
                }
                completion(result);
            },
            Qt::QueuedConnection);
    });
}
