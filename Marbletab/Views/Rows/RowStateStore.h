#pragma once

#include "Marbletab/Models/ClipboardItem.h"
#include "Marbletab/Models/PanelDensity.h"
#include "Marbletab/Views/Rows/ClipboardItemRow.h"
#include "Marbletab/Views/Rows/LinkPreviewView.h"

#include <QCache>
#include <QDateTime>
#include <QMetaObject>
#include <QObject>
#include <QSet>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

class LinkPreviewManager;
class RowThumbnailCache;

// The rows' own state, kept by item id so that a row painted again finds it: a file item's
// description, an image item's file state and pixel size, a link item's card. A row's file
// reference is checked again when the row is first shown, after the mounted volumes change, and
// the first time it is shown after each showing of the overlay. Resolving paths, reading file
// facts, listing folders and reading image headers happen off the main thread; results come
// back to it, and rowChanged() tells the list to lay the row out again. Main thread only.
class RowStateStore : public QObject {
    Q_OBJECT
public:
    struct Dependencies {
        // The mounted volume paths, as background work reads them (thread-safe).
        std::function<QSet<QString>()> mountSnapshot;
        // Calls `handler` on the main thread after every change of the mount set, while
        // `receiver` lives; each change restarts the rows' checks.
        std::function<QMetaObject::Connection(QObject* receiver, std::function<void()> handler)> observeMountChanges;
        // Runs work that looks at the item's file off the main thread (see FileWorkers).
        std::function<void(std::function<void()>)> runInBackground;
        // Whether an item still belongs to the store (a deleted one is not checked again).
        std::function<bool(const ClipboardItem&)> isInStore;
        RowThumbnailCache* thumbnails = nullptr;
        LinkPreviewManager* linkPreviews = nullptr;

        // The volume monitor, the file workers, the shared thumbnail cache and preview service.
        static Dependencies live();
    };

    struct RowState {
        std::optional<ClipboardItemRow::FileRowInfo> fileInfo;
        ClipboardItemRow::RowFileState imageState = ClipboardItemRow::RowFileState::ok;
        std::optional<QString> imageDims;
        std::optional<LinkPreviewView> linkCard;
    };

    explicit RowStateStore(Dependencies dependencies, QObject* parent = nullptr);

    // The row's state as it is drawn now. Called for every row that is drawn: a row shown for
    // the first time, or for the first time since the mounts changed or the overlay was shown,
    // starts its re-check (off the main thread), and a link row shown in a standard density asks
    // for its card.
    RowState rowShown(const std::shared_ptr<ClipboardItem>& item, PanelDensity density);
    // The state without side effects; absent for a row never shown (or dropped).
    std::optional<RowState> state(const QUuid& id) const;
    // Forgets a row that is gone for good; its checks under way are dropped.
    void forget(const QUuid& id);

    // Every row drawn from now on is checked again once, and link cards ask again.
    void overlayDidShow();

    // The file-description cache shared by every row: key → description, ok states only.
    static QCache<QString, ClipboardItemRow::FileRowInfo>& fileInfoCache();
    // The cache key: the resolved path, U+0001, then the modification time in seconds since
    // 2001-01-01 UTC in its shortest decimal form ("0.0" when unknown).
    static QString fileInfoCacheKey(const QString& path, const std::optional<QDateTime>& modified);

Q_SIGNALS:
    // The row's state changed; its layout is out of date.
    void rowChanged(const QUuid& id);
    // The mount set changed: rows on screen should be drawn again so they check themselves.
    void mountsChanged();
    // The overlay was shown: rows are drawn afresh (their date texts too) and check themselves.
    void overlayShown();

private:
    struct Entry {
        RowState state;
        quint64 mountsGeneration = 0;
        quint64 showEpoch = 0;
        quint64 keyedRun = 0;
        PanelDensity density = PanelDensity::full;
        bool cardAsked = false;
    };

    // One re-check of the item's file reference. A keyed run is dropped when a newer keyed run
    // starts for the row; a run started by an overlay showing always completes.
    void revalidate(const std::shared_ptr<ClipboardItem>& item, PanelDensity density, bool keyed);
    void readPixelSize(const std::shared_ptr<ClipboardItem>& item, PanelDensity density,
                       const std::function<bool()>& cancelled);
    void applyFileInfo(const QUuid& id, ClipboardItemRow::FileRowInfo info, const std::function<bool()>& cancelled);
    void askForCard(const QUuid& id, const QString& url);
    // Runs `work` off the main thread and `then` with its result on it, unless this store is gone.
    template <class Result>
    void background(std::function<Result()> work, std::function<void(Result)> then);

    Dependencies d_;
    QCache<QUuid, Entry> entries_;
    quint64 mountsGeneration_ = 1;
    quint64 showEpoch_ = 1;
};
