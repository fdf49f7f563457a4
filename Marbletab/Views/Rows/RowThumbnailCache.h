#pragma once

#include "Marbletab/Models/ClipboardItem.h"

#include <QCache>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QSize>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

// Decoded thumbnails of image items, by item id, shared by every row of every list. A miss never
// decodes on the caller's thread: it starts one decode in the background and answers nothing
// until thumbnailReady() says the image is there, so a row that misses only draws its
// placeholder. The item's bytes are read from the store for that decode alone and never kept;
// files are read only when they are regular files within a size cap. Images are decoded scaled
// down, as they are read, to the box the row paints them in (device pixels), so a thumbnail costs
// what the row shows and the cache's byte budget holds every row of a few screens. Main thread
// only.
class RowThumbnailCache : public QObject {
    Q_OBJECT
public:
    struct Limits {
        qint64 maxFileBytes = 64LL * 1024 * 1024;
        int maxSide = 2400;            // device pixels of a kept image's longer side, whatever box is asked
        qint64 cacheBytes = 16LL * 1024 * 1024;
    };
    struct Thumbnail {
        QImage image;
        QSize originalSize; // the image's own size, which decides its shape in the row
        QSize box;          // the box it was decoded for, in device pixels
    };
    struct Dependencies {
        // The mounted volume paths, read off the main thread.
        std::function<QSet<QString>()> mountedVolumes;
        // Runs work that reads and decodes the item's file or bytes off the main thread (see
        // FileWorkers).
        std::function<void(std::function<void()>)> runInBackground;

        static Dependencies live();
    };

    static RowThumbnailCache& shared();
    // With the standard limits.
    explicit RowThumbnailCache(Dependencies dependencies, QObject* parent = nullptr);
    RowThumbnailCache(Dependencies dependencies, Limits limits, QObject* parent = nullptr);

    // The item's thumbnail for a row that paints it within `box` (device pixels), or null on a
    // miss, which asks for it once (a failed decode is not tried again until remove() or
    // retryFailed()). A thumbnail decoded for a smaller box is answered while a sharper one is
    // decoded.
    const Thumbnail* thumbnail(const std::shared_ptr<ClipboardItem>& item, const QSize& box);
    // The cached thumbnail, asking for nothing on a miss.
    const Thumbnail* cached(const QUuid& id) const { return cache_.object(id); }
    bool contains(const QUuid& id) const;
    // Drops the item's thumbnail, a decode under way and a recorded failure.
    void remove(const QUuid& id);
    // Lets items whose decode failed try again at their next miss.
    void retryFailed();

    // Decodes bytes, else the file the location names (resolved against `mountedVolumes`),
    // scaled down to fit `box` (within the side limit); any thread. Null image when nothing
    // decodes within the limits.
    static Thumbnail decode(const std::optional<QByteArray>& data, const std::optional<QString>& fileURL,
                            const QSet<QString>& mountedVolumes, const Limits& limits, const QSize& box);

Q_SIGNALS:
    void thumbnailReady(const QUuid& id);

private:
    void request(const std::shared_ptr<ClipboardItem>& item, const QSize& box);
    void load(const std::weak_ptr<ClipboardItem>& item, const QUuid& key, quint64 token, const QSize& box);

    Dependencies d_;
    Limits limits_;
    QCache<QUuid, Thumbnail> cache_;
    QHash<QUuid, quint64> loading_;
    QSet<QUuid> failed_;
    quint64 nextToken_ = 0;
};
