/*
 * Turns an item's stored bytes, or the file it points to, into a scaled thumbnail without blocking
 * the caller. A miss in thumbnail() goes to request(), which queues load() on the event loop;
 * load() sends decode() to a background worker, and the result is posted back to the main thread,
 * which fills the cache and emits thumbnailReady(). The token kept in loading_ ties each answer to
 * the request that started it. cache_, loading_ and failed_ are touched on the main thread only,
 * so they need no lock.
 */
#include "Marbletab/Views/Rows/RowThumbnailCache.h"

#include "Marbletab/Models/FileReference.h"
#include "Marbletab/Services/MountSnapshot.h"
#include "Marbletab/Utilities/FileWorkers.h"
#include "Marbletab/Views/Rows/ClipboardItemRow.h"
#include "Platform/ImageDecodeBudget.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImageReader>
#include <QPointer>

RowThumbnailCache::Dependencies RowThumbnailCache::Dependencies::live()
{
    Dependencies d;
    d.mountedVolumes = [] { return MountSnapshot::current(); };
    d.runInBackground = [](std::function<void()> work) { FileWorkers::shared().start(std::move(work)); };
    return d;
}

RowThumbnailCache& RowThumbnailCache::shared()
{
    // The object is never deleted, so no destructor runs at program exit, when the application
    // object may already be gone.
    static auto* cache = new RowThumbnailCache(Dependencies::live());
    return *cache;
}

RowThumbnailCache::RowThumbnailCache(Dependencies dependencies, QObject* parent)
    : RowThumbnailCache(std::move(dependencies), Limits{}, parent)
{
}

RowThumbnailCache::RowThumbnailCache(Dependencies dependencies, Limits limits, QObject* parent)
    : QObject(parent)
    , d_(std::move(dependencies))
    , limits_(limits)
    , cache_(limits.cacheBytes)
{
}

namespace {

// Decoded for at least this box, or already whole: nothing sharper is to be had.
bool covers(const RowThumbnailCache::Thumbnail& thumbnail, const QSize& box)
{
    // Both sides must be large enough: a thumbnail made for 200x100 covers a box of 150x100 but
    // not one of 150x120.
    return (thumbnail.box.width() >= box.width() && thumbnail.box.height() >= box.height())
        || thumbnail.image.size() == thumbnail.originalSize;
}

} // namespace

// The returned pointer belongs to cache_ and is good only until the entry is replaced, evicted or
// removed, so use it at once and do not store it.
const RowThumbnailCache::Thumbnail* RowThumbnailCache::thumbnail(const std::shared_ptr<ClipboardItem>& item,
                                                                 const QSize& box)
{
    if (!item)
        return nullptr;
    const QUuid key = item->id();
    const Thumbnail* cached = cache_.object(key);
    if (cached && covers(*cached, box))
        return cached;
    // While a decode runs, a call with a larger box starts nothing; the first call after it lands
    // compares the boxes again.
    if (!loading_.contains(key) && !failed_.contains(key))
        request(item, box);
    return cached;
}

void RowThumbnailCache::request(const std::shared_ptr<ClipboardItem>& item, const QSize& box)
{
    const QUuid key = item->id();
    // Tokens start at 1, so the 0 that loading_.value() gives for an absent key never matches a
    // request.
    const quint64 token = ++nextToken_;
    loading_.insert(key, token);
    // The bytes are read from the store in a later step, never inside the caller's paint.
    QMetaObject::invokeMethod(
        this, [this, weak = std::weak_ptr<ClipboardItem>(item), key, token, box] { load(weak, key, token, box); },
        Qt::QueuedConnection);
}

void RowThumbnailCache::load(const std::weak_ptr<ClipboardItem>& weak, const QUuid& key, quint64 token, const QSize& box)
{
    const std::shared_ptr<ClipboardItem> item = weak.lock();
    // Before this queued step ran, the item may have died, or remove() may have dropped the
    // request and a newer one taken its place. The entry is cleared only if it is still this
    // request's own.
    if (!item || loading_.value(key) != token) {
        if (loading_.value(key) == token)
            loading_.remove(key);
        return;
    }
    QPointer<RowThumbnailCache> self(this);
    // The stored bytes are read for this decode only: the worker holds the one copy and lets it
    // go with the decode.
    d_.runInBackground([self, key, token, box, data = item->imageData(), fileURL = item->fileURL(),
                        mounts = d_.mountedVolumes, limits = limits_]() mutable {
        // Stored bytes win over the file, so the mount lookup is skipped when there are any.
        Thumbnail thumbnail = decode(data, fileURL, data ? QSet<QString>() : mounts(), limits, box);
        data.reset();
        // Posted to the application object because the cache may be destroyed by now; self is
        // tested only once back on the main thread.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, key, token, thumbnail = std::move(thumbnail)]() mutable {
                if (!self || self->loading_.value(key) != token)
                    return; // removed meanwhile: the answer is stale
                self->loading_.remove(key);
                if (thumbnail.image.isNull()) {
                    // Without this record, each repaint of the row would start the same failing
                    // decode again.
                    self->failed_.insert(key);
                    return;
                }
                // Taken before the move below empties the image. A 400x300 image at 4 bytes a
                // pixel costs 480,000, so the default 16 MiB holds 34 of them.
                const qsizetype cost = std::max<qsizetype>(thumbnail.image.sizeInBytes(), 1);
                // The cache takes ownership and deletes a less sharp thumbnail held under the same
                // key.
                self->cache_.insert(key, new Thumbnail(std::move(thumbnail)), cost);
                Q_EMIT self->thumbnailReady(key);
            },
            Qt::QueuedConnection);
    });
}

bool RowThumbnailCache::contains(const QUuid& id) const
{
    return cache_.contains(id);
}

void RowThumbnailCache::remove(const QUuid& id)
{
    cache_.remove(id);
    // This does not stop a running worker; its answer finds no matching token and is thrown away.
    loading_.remove(id);
    failed_.remove(id);
}

void RowThumbnailCache::retryFailed()
{
    failed_.clear();
}

RowThumbnailCache::Thumbnail RowThumbnailCache::decode(const std::optional<QByteArray>& data,
                                                       const std::optional<QString>& fileURL,
                                                       const QSet<QString>& mountedVolumes, const Limits& limits,
                                                       const QSize& box)
{
    // Declared before the reader, which keeps a pointer to it and so must be destroyed first.
    QBuffer buffer;
    QImageReader reader;
    if (data) {
        buffer.setData(*data);
    } else {
        const FileReference::Resolved resolved = FileReference::resolve(fileURL, mountedVolumes);
        if (resolved.kind != FileReference::Resolved::Kind::ok)
            return {};
        // Read whole before decoding, so the file is let go at its deadline, not when decoding ends.
        DeadlineFile::Contents file = DeadlineFile::readWhole(resolved.url.toLocalFile(), limits.maxFileBytes,
                                                            DeadlineFile::Budget(ClipboardItemRow::kFileReadDeadline));
        if (!file.bytes)
            return {};
        buffer.setData(std::move(*file.bytes));
    }
    buffer.open(QIODevice::ReadOnly);
    reader.setDevice(&buffer);
    reader.setAutoTransform(true);
    const QSize headerSize = reader.size();
    // An empty box means the side limit, and a larger one is cut to it: with maxSide 2400, a box
    // of 3000x200 becomes 2400x200.
    const QSize bound = (box.isEmpty() ? QSize(limits.maxSide, limits.maxSide) : box)
                            .boundedTo(QSize(limits.maxSide, limits.maxSide))
                            .expandedTo(QSize(1, 1));
    QImage image = platform::ImageDecodeBudget::readScaled(reader, bound);
    if (image.isNull())
        return {};
    QSize original = headerSize.isValid() ? headerSize : image.size();
    // The header gives the size before the turn, so 4000x3000 becomes 3000x4000. The 270 degree
    // value contains this bit too, so both quarter turns are caught.
    if (reader.transformation() & QImageIOHandler::TransformationRotate90)
        original.transpose();
    // A turned image was read scaled to the box before its turn.
    if (image.width() > bound.width() || image.height() > bound.height())
        image = image.scaled(bound, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    image.convertTo(QImage::Format_ARGB32_Premultiplied);
    // The box is stored as asked, not as bounded; otherwise covers() would refuse this thumbnail
    // for the same oversized box.
    return {std::move(image), original, box};
}
