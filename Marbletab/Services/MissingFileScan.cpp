/*
 * Works in three steps on two threads. The calling thread copies the id, path and kind of each
 * unpinned file or image item into plain snapshots. A worker resolves those paths against the
 * mounted volumes, so slow file access does not hold up the caller. A queued call on the object's
 * own thread then checks the ids found against the list as it is by that time, and hands the
 * result to the completion.
 */
#include "Marbletab/Services/MissingFileScan.h"

#include "Marbletab/Models/FileReference.h"
#include "Marbletab/Persistence/StorageManager.h"
#include "Marbletab/Services/HistoryList.h"
#include "Marbletab/Utilities/FileWorkers.h"

#include <QPointer>
#include <QUrl>

MissingFileScan::MissingFileScan(Parts parts, QObject* parent) : QObject(parent), parts_(std::move(parts)) {}

std::vector<MissingFileScan::FileRefSnapshot> MissingFileScan::fileRefSnapshots(const std::vector<ItemPtr>& items)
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

QList<QUuid> MissingFileScan::missingFileCandidateIDs(const std::vector<FileRefSnapshot>& snapshots,
                                                       const QSet<QString>& mountedVolumes,
                                                       const QSet<QString>& nonLocalVolumes)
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
        // Comes before resolve(), so a path on a non-local volume is not resolved at all and
        // cannot be reported.
        if (const auto root = FileReference::volumeRoot(resolvedPath, mountedVolumes);
            root && nonLocalVolumes.contains(*root))
            continue;
        if (FileReference::resolve(snapshot.path, mountedVolumes).kind == FileReference::Resolved::Kind::missing)
            missing.append(snapshot.id);
    }
    return missing;
}

void MissingFileScan::scan(std::function<void(QList<QUuid>)> completion)
{
    auto snapshots = fileRefSnapshots(parts_.storage.unpinnedItems());
    QPointer<MissingFileScan> self(this);
    // The two volume functions are copied into the task and called there, not here, so reading the
    // volumes also happens on the worker.
    FileWorkers::shared().start([self, snapshots = std::move(snapshots), mounted = parts_.mountedVolumes,
                                 nonLocal = parts_.nonLocalVolumes,
                                 completion = std::move(completion)]() mutable {
        const QList<QUuid> found = missingFileCandidateIDs(snapshots, mounted(), nonLocal());
        if (!self)
            return;
        QMetaObject::invokeMethod(
            self.data(),
            [self, found, completion = std::move(completion)] {
                QList<QUuid> result;
                if (self) {
                    const QSet<QUuid> wanted(found.begin(), found.end());
                    // Walking the list rather than the ids gives list order and drops items
                    // removed since the snapshot: ids {C, A} against the list A, B, C give A, C.
                    for (const auto& entry : self->parts_.list.items()) {
                        if (!wanted.contains(entry->id()))
                            continue;
                        // An image item that holds its own image data is left out even though its
                        // file is gone; a file item is reported either way.
                        if (contentTypeOrText(entry->contentTypeRaw()) == ContentType::file || !entry->hasImageData())
                            result.append(entry->id());
                    }
                }
                completion(result);
            },
            Qt::QueuedConnection);
    });
}
