// Retention sweep and the missing-file scan.
#include "Marbletab/Services/ClipboardManager.h"

#include "Marbletab/Models/FileReference.h"
#include "Marbletab/Persistence/StorageManager.h"
#include "Platform/UserDefaults.h"

#include <QPointer>
#include <QThreadPool>

namespace {
const QString retentionKey = QStringLiteral("historyRetentionDays");
const QString armedKey = QStringLiteral("Tovan.migration.historyCleanupArmed");
const QString migratedKey = QStringLiteral("Tovan.migration.historyCleanupMigrated");
const QString promptPendingKey = QStringLiteral("Tovan.migration.historyCleanupPromptPending");

bool isIntegerValue(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}
} // namespace

// --- Retention ---------------------------------------------------------------------------------

int ClipboardManager::retentionDays(const platform::UserDefaults& defaults)
{
    const QVariant stored = defaults.object(retentionKey);
    if (!stored.isValid() || !isIntegerValue(stored))
        return 30;
    const qint64 days = stored.toLongLong();
    if (days < 2)
        return 1;
    return static_cast<int>(std::min<qint64>(days, std::numeric_limits<int>::max()));
}

bool ClipboardManager::setRetentionDays(int days, platform::UserDefaults& defaults)
{
    if (days != 1 && days != 7 && days != 30 && days != 90 && days != 365)
        return false;
    defaults.set(retentionKey, static_cast<qint64>(days));
    return true;
}

void ClipboardManager::migrateHistoryCleanup(platform::UserDefaults& defaults, std::optional<bool> hasExistingData)
{
    if (defaults.storedBool(migratedKey).value_or(false) || !hasExistingData)
        return;
    if (!defaults.object(retentionKey).isValid())
        defaults.set(retentionKey, qint64(30));
    if (*hasExistingData)
        defaults.set(promptPendingKey, true);
    else
        defaults.set(armedKey, true);
    defaults.set(migratedKey, true);
}

std::vector<ClipboardManager::ItemPtr> ClipboardManager::itemsToSweep(const std::vector<ItemPtr>& items,
                                                                      const QDateTime& cutoff)
{
    std::vector<ItemPtr> victims;
    for (const auto& entry : items) {
        if (entry->isPinned())
            continue;
        const QDateTime age = entry->cleanupClock().value_or(entry->timestamp());
        if (age < cutoff)
            victims.push_back(entry);
    }
    return victims;
}

void ClipboardManager::applyCleanupPolicy()
{
    if (d_.isTestRun() || d_.isDemoActive())
        return;
    if (!cleanupDefaults_->storedBool(armedKey).value_or(false))
        return;
    const int days = retentionDays(*cleanupDefaults_);
    const QDateTime cutoff = d_.now().addMSecs(static_cast<qint64>(days * -86'400'000.0));
    const auto victims = itemsToSweep(d_.storage->unpinnedItems(), cutoff);
    if (victims.empty())
        return;
    const QList<QUuid> removed = d_.storage->remove(victims);
    if (removed.isEmpty())
        return;
    removeById(QSet<QUuid>(removed.begin(), removed.end()));
}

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
        if (resolvedPath == iCloudRoot || resolvedPath.startsWith(iCloudRoot + QLatin1Char('/')))
            continue;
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
                    for (const auto& entry : self->items_) {
                        if (!wanted.contains(entry->id()))
                            continue;
                        if (contentTypeOrText(entry->contentTypeRaw()) == ContentType::file || !entry->imageData())
                            result.append(entry->id());
                    }
                }
                completion(result);
            },
            Qt::QueuedConnection);
    });
}
