/*
 * Keeps what each row shows beyond its item's own fields, in a bounded cache by item id, and
 * refreshes it without holding up painting. Drawing a row calls rowShown(), which returns the
 * state at hand and compares the entry's counters with the store's to decide whether a re-check is
 * due. The re-check is queued, does its file work through background(), and comes back to the main
 * thread, where it looks the entry up again by id because it may have been dropped meanwhile. File
 * and image results send rowChanged() only when they differ from what is kept.
 */
#include "Marbletab/Views/Rows/RowStateStore.h"

#include "Marbletab/Models/FileReference.h"
#include "Marbletab/Services/LinkPreviewManager.h"
#include "Marbletab/Services/MountSnapshot.h"
#include "Marbletab/Services/VolumeMonitor.h"
#include "Marbletab/Utilities/FileWorkers.h"
#include "Marbletab/Utilities/JSONCoding.h"
#include "Marbletab/Views/Rows/RowThumbnailCache.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>

#include <charconv>

using RowFileState = ClipboardItemRow::RowFileState;
using FileRowInfo = ClipboardItemRow::FileRowInfo;

namespace {
// Rows whose state is kept; a row dropped from here starts afresh when it is drawn again.
constexpr int kMaxRows = 4096;
// Entries are inserted at the default cost of 1, so this limit counts descriptions.
constexpr int kMaxFileDescriptions = 4096;
} // namespace

RowStateStore::Dependencies RowStateStore::Dependencies::live()
{
    Dependencies d;
    d.mountSnapshot = [] { return MountSnapshot::current(); };
    d.observeMountChanges = [](QObject* receiver, std::function<void()> handler) {
        return QObject::connect(&VolumeMonitor::shared(), &VolumeMonitor::mountPointsChanged, receiver, std::move(handler));
    };
    d.runInBackground = [](std::function<void()> work) { FileWorkers::shared().start(std::move(work)); };
    d.isInStore = [](const ClipboardItem& item) { return item.modelContext() && !item.isDeleted(); };
    d.thumbnails = &RowThumbnailCache::shared();
    d.linkPreviews = &LinkPreviewManager::shared();
    return d;
}

RowStateStore::RowStateStore(Dependencies dependencies, QObject* parent)
    : QObject(parent)
    , d_(std::move(dependencies))
    , entries_(kMaxRows)
{
    if (d_.observeMountChanges)
        d_.observeMountChanges(this, [this] {
            // Raised before the signal, so that a row drawn from a connected slot already sees the
            // new number and starts its check.
            ++mountsGeneration_;
            Q_EMIT mountsChanged();
        });
}

QCache<QString, FileRowInfo>& RowStateStore::fileInfoCache()
{
    // Never deleted, so it takes no part in destruction at exit. QCache has no locking: workers
    // may build keys, but lookups and inserts stay on the main thread.
    static auto* cache = new QCache<QString, FileRowInfo>(kMaxFileDescriptions);
    return *cache;
}

// A file modified later gets a new key, so its old description is no longer found and ages out of
// the cache. 12.5 seconds ends the key in "12.5", 12 seconds in "12.0", and a missing or invalid
// time in "0.0". It touches no shared state, since workers call it.
QString RowStateStore::fileInfoCacheKey(const QString& path, const std::optional<QDateTime>& modified)
{
    const double seconds =
        modified && modified->isValid() ? JSONCoding::referenceSeconds(*modified) : 0.0;
    char buffer[64];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, seconds, std::chars_format::fixed);
    QString time = error == std::errc() ? QString::fromLatin1(buffer, end - buffer) : QStringLiteral("0");
    if (!time.contains(u'.'))
        time += QStringLiteral(".0");
    return path + QChar(0x0001) + time;
}

RowStateStore::RowState RowStateStore::rowShown(const std::shared_ptr<ClipboardItem>& item, PanelDensity density)
{
    if (!item)
        return {};
    const QUuid id = item->id();
    // The cache owns its entries and deletes the least recently used ones when full, so an Entry
    // pointer must not be kept for a later callback.
    Entry* entry = entries_.object(id);
    if (!entry) {
        auto* fresh = new Entry;
        // A fresh entry takes the current epoch but keeps mounts generation 0, while the store's
        // starts at 1. Its first showing therefore queues the keyed check alone, not both.
        fresh->showEpoch = showEpoch_;
        entries_.insert(id, fresh);
        entry = entries_.object(id);
    }
    // A new key (first showing, other mounts, the other layout) restarts the keyed re-check;
    // the first showing since the overlay appeared adds one that is never cancelled.
    QList<bool> runs;
    if (entry->mountsGeneration != mountsGeneration_ || entry->density != density) {
        entry->mountsGeneration = mountsGeneration_;
        entry->density = density;
        ++entry->keyedRun;
        runs.append(true);
    }
    if (entry->showEpoch != showEpoch_) {
        entry->showEpoch = showEpoch_;
        entry->cardAsked = false;
        runs.append(false);
    }
    for (const bool keyed : runs) {
        // Never inside the caller's paint: the check reads the item's stored fields.
        QMetaObject::invokeMethod(
            this, [this, weak = std::weak_ptr<ClipboardItem>(item), density, keyed] {
                if (const auto strong = weak.lock())
                    revalidate(strong, density, keyed);
            },
            Qt::QueuedConnection);
    }
    if (item->contentType() == ContentType::url && density != PanelDensity::list && !entry->cardAsked) {
        // Set before asking, so that repeated paints don't ask again until the next overlay
        // showing clears it. A card that already has an answer stays visible while it is asked for
        // anew.
        entry->cardAsked = true;
        if (!entry->state.linkCard)
            entry->state.linkCard = LinkPreviewView(item->content());
        askForCard(id, entry->state.linkCard->url());
    }
    return entry->state;
}

std::optional<RowStateStore::RowState> RowStateStore::state(const QUuid& id) const
{
    if (const Entry* entry = entries_.object(id))
        return entry->state;
    return std::nullopt;
}

void RowStateStore::forget(const QUuid& id)
{
    entries_.remove(id);
}

void RowStateStore::overlayDidShow()
{
    // No row is visited here: each one finds its epoch out of date when it is next drawn. The
    // raise must come before the signal, which may cause that drawing.
    ++showEpoch_;
    if (d_.thumbnails)
        d_.thumbnails->retryFailed();
    Q_EMIT overlayShown();
}

void RowStateStore::askForCard(const QUuid& id, const QString& url)
{
    if (!d_.linkPreviews)
        return;
    QPointer<RowStateStore> self(this);
    LinkPreviewView::loadMetadata(*d_.linkPreviews, url, [self, id](std::optional<LinkMetadata> metadata) {
        if (!self)
            return;
        // Looked up by id, since the entry may have been dropped while the service worked; the
        // answer is then discarded.
        Entry* entry = self->entries_.object(id);
        if (!entry || !entry->state.linkCard)
            return;
        entry->state.linkCard->setResult(std::move(metadata));
        Q_EMIT self->rowChanged(id);
    });
}

template <class Result>
void RowStateStore::background(std::function<Result()> work, std::function<void(Result)> then)
{
    QPointer<RowStateStore> self(this);
    d_.runInBackground([self, work = std::move(work), then = std::move(then)] {
        Result result = work();
        // Posted to the application object because the store may be destroyed while the worker
        // runs. `self` is tested on the main thread, just before `then`, which is what lets the
        // callbacks capture a plain `this`.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, then, result = std::move(result)]() mutable {
                if (self)
                    then(std::move(result));
            },
            Qt::QueuedConnection);
    });
}

void RowStateStore::revalidate(const std::shared_ptr<ClipboardItem>& item, PanelDensity density, bool keyed)
{
    if (!d_.isInStore || !d_.isInStore(*item))
        return; // deleted meanwhile: nothing changes
    const QUuid id = item->id();
    Entry* entry = entries_.object(id);
    if (!entry)
        return;
    const quint64 run = entry->keyedRun;
    // True once the entry is gone or, for a keyed run, once a newer one has begun: if run 1 is out
    // when the mounts change, run 2 starts and the result of run 1 is dropped. It reads entries_,
    // so it belongs on the main thread. A false answer also proves that the entry exists, which
    // the callbacks rely on when they use it without a null check.
    const std::function<bool()> cancelled = [this, id, keyed, run] {
        const Entry* current = entries_.object(id);
        return !current || (keyed && current->keyedRun != run);
    };
    // Copied so that the worker does not reach into the store; it is called there, and so gives
    // the mounts as they are when the path is resolved.
    const std::function<QSet<QString>()> mounts = d_.mountSnapshot;
    const ContentType type = item->contentType();

    if (type == ContentType::file) {
        struct Probe {
            FileReference::Resolved resolved;
            QString key;
        };
        const std::optional<QString> path = item->fileURL();
        background<Probe>(
            [path, mounts] {
                Probe probe{FileReference::resolve(path, mounts()), {}};
                if (probe.resolved.kind == FileReference::Resolved::Kind::ok) {
                    const QString local = probe.resolved.url.toLocalFile();
                    const QFileInfo info(local);
                    probe.key = fileInfoCacheKey(local, info.exists() ? std::optional(info.lastModified()) : std::nullopt);
                }
                return probe;
            },
            [this, id, path, cancelled](Probe probe) {
                // A file that can't be reached gets a generic description with its state, and is
                // not put in the shared cache, which holds ok files only.
                if (probe.resolved.kind != FileReference::Resolved::Kind::ok)
                    return applyFileInfo(id, {ClipboardItemRow::glyph(path, false), QStringLiteral("File"), std::nullopt,
                                              ClipboardItemRow::fileState(probe.resolved)},
                                         cancelled);
                // A hit saves the second trip to a worker, which is needed only to read the facts
                // of a file not yet described.
                if (const FileRowInfo* cached = fileInfoCache().object(probe.key))
                    return applyFileInfo(id, *cached, cancelled);
                const QString local = probe.resolved.url.toLocalFile();
                background<FileRowInfo>([local] { return ClipboardItemRow::readFileInfo(local); },
                                        [this, id, key = probe.key, cancelled](FileRowInfo info) {
                                            // Stored before the cancel check in applyFileInfo(),
                                            // so facts already read serve later checks even when
                                            // this run was overtaken.
                                            fileInfoCache().insert(key, new FileRowInfo(info));
                                            applyFileInfo(id, std::move(info), cancelled);
                                        });
            });
        return;
    }

    // Only an image kept as a file reference can lose its source; one with its own data goes
    // straight to the pixel size.
    if (type == ContentType::image && !item->hasImageData()) {
        const std::weak_ptr<ClipboardItem> weak = item;
        background<RowFileState>(
            [path = item->fileURL(), mounts] { return ClipboardItemRow::fileState(FileReference::resolve(path, mounts())); },
            [this, id, weak, density, cancelled](RowFileState state) {
                // A thumbnail of a file that went away goes, even when this run was overtaken.
                if (state != RowFileState::ok && d_.thumbnails)
                    d_.thumbnails->remove(id);
                if (cancelled())
                    return;
                Entry* current = entries_.object(id);
                if (current->state.imageState != state) {
                    current->state.imageState = state;
                    Q_EMIT rowChanged(id);
                }
                if (const auto strong = weak.lock())
                    readPixelSize(strong, density, cancelled);
            });
        return;
    }
    readPixelSize(item, density, cancelled);
}

void RowStateStore::readPixelSize(const std::shared_ptr<ClipboardItem>& item, PanelDensity density,
                                  const std::function<bool()>& cancelled)
{
    if (density != PanelDensity::list || item->contentType() != ContentType::image)
        return;
    const QUuid id = item->id();
    const Entry* entry = entries_.object(id);
    if (!entry || entry->state.imageDims)
        return; // read at most once per row
    // The item's fields are read here, on the main thread, and the worker gets just these values.
    // If no size can be read, imageDims stays empty, nothing is signalled, and the next check
    // tries again.
    background<std::optional<QString>>(
        [data = item->imageData(), fileURL = item->fileURL()] { return ClipboardItemRow::imagePixelSize(data, fileURL); },
        [this, id, cancelled](std::optional<QString> dims) {
            if (cancelled())
                return;
            Entry* current = entries_.object(id);
            if (current->state.imageDims != dims) {
                current->state.imageDims = std::move(dims);
                Q_EMIT rowChanged(id);
            }
        });
}

void RowStateStore::applyFileInfo(const QUuid& id, FileRowInfo info, const std::function<bool()>& cancelled)
{
    if (cancelled())
        return;
    Entry* entry = entries_.object(id);
    // An unchanged description sends no signal, so a re-check that finds nothing new causes no
    // fresh layout.
    if (entry->state.fileInfo != info) {
        entry->state.fileInfo = std::move(info);
        Q_EMIT rowChanged(id);
    }
}
