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
// placeholder. Files are read only when they are regular files within a size cap, images are
// decoded scaled down to a side limit as they are read (within platform::ImageDecodeBudget), so the
// cache's byte budget holds many thumbnails. Main thread only.
class RowThumbnailCache : public QObject {
    Q_OBJECT
public:
    struct Limits {
        qint64 maxFileBytes = 64LL * 1024 * 1024;
        int maxSide = 1200;            // pixels of the kept image's longer side
        qint64 cacheBytes = 256LL * 1024 * 1024;
    };
    struct Thumbnail {
        QImage image;
        QSize originalSize; // the image's own size, which decides its shape in the row
    };
    struct Dependencies {
        // The mounted volume paths, read off the main thread.
        std::function<QSet<QString>()> mountedVolumes;
        // Runs work off the main thread.
        std::function<void(std::function<void()>)> runInBackground;

        static Dependencies live();
    };

    static RowThumbnailCache& shared();
    // With the standard limits.
    explicit RowThumbnailCache(Dependencies dependencies, QObject* parent = nullptr);
    RowThumbnailCache(Dependencies dependencies, Limits limits, QObject* parent = nullptr);

    // The item's thumbnail, or null on a miss, which asks for it once (a failed decode is not
    // tried again until remove() or retryFailed()).
    const Thumbnail* thumbnail(const std::shared_ptr<ClipboardItem>& item);
    // The cached thumbnail, asking for nothing on a miss.
    const Thumbnail* cached(const QUuid& id) const { return cache_.object(id); }
    bool contains(const QUuid& id) const;
    // Drops the item's thumbnail, a decode under way and a recorded failure.
    void remove(const QUuid& id);
    // Lets items whose decode failed try again at their next miss.
    void retryFailed();

    // Decodes bytes, else the file the location names (resolved against `mountedVolumes`);
    // any thread. Null image when nothing decodes within the limits.
    static Thumbnail decode(const std::optional<QByteArray>& data, const std::optional<QString>& fileURL,
                            const QSet<QString>& mountedVolumes, const Limits& limits);

Q_SIGNALS:
    void thumbnailReady(const QUuid& id);

private:
    void load(const std::weak_ptr<ClipboardItem>& item, const QUuid& key, quint64 token);

    Dependencies d_;
    Limits limits_;
    QCache<QUuid, Thumbnail> cache_;
    QHash<QUuid, quint64> loading_;
    QSet<QUuid> failed_;
    quint64 nextToken_ = 0;
};
