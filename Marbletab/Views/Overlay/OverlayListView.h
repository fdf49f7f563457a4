#pragma once

#include "Marbletab/Views/Overlay/OverlayListModel.h"
#include "Marbletab/Views/Overlay/OverlayListPointer.h"
#include "Marbletab/Views/Overlay/OverlayListScrollModel.h"
#include "Marbletab/Views/Overlay/OverlayListScroller.h"
#include "Marbletab/Views/Overlay/OverlayRowHeights.h"
#include "Marbletab/Views/Rows/RowStateStore.h"
#include "Marbletab/Views/Rows/RowThumbnailCache.h"

#include <QAbstractItemView>

#include <memory>
#include <optional>

class ClipboardItemDelegate;

// The scrolling middle of the overlay: the rows of an OverlayListModel painted by the row
// delegate, 4 apart, padded 8 at the sides, with margins of 10 above and below. Only the rows in
// view are measured and painted; the others stand at an estimated height until they come into
// view (OverlayRowHeights), so scrolling, scroll-to-row and search sections cost the same at 100
// items and at 100 000. No row has a widget of its own. Where it scrolls to is decided by
// OverlayListScrollModel and carried out on the scroll bar by OverlayListScroller.
//
// The list keeps no overlay state: taps, hover and right clicks go out as signals with the row's
// global index; the selection comes back through the model's row context. It owns what its rows
// stand on: their decoded thumbnails and their file and link state, both worked out off the main
// thread.
class OverlayListView : public QAbstractItemView {
    Q_OBJECT
public:
    using ItemPtr = OverlayListModel::ItemPtr;

    // What the rows are drawn from; live by default. The state store's thumbnails are the list's
    // own cache, whatever `states.thumbnails` says.
    struct RowServices {
        RowThumbnailCache::Dependencies thumbnails = RowThumbnailCache::Dependencies::live();
        RowStateStore::Dependencies states = RowStateStore::Dependencies::live();
    };

    explicit OverlayListView(QWidget* parent = nullptr);
    explicit OverlayListView(RowServices services, QWidget* parent = nullptr);
    ~OverlayListView() override;

    ClipboardItemDelegate& rowDelegate() const { return *rowDelegate_; }
    RowStateStore& rowStates() const { return *rowStates_; }
    RowThumbnailCache& thumbnails() const { return *thumbnails_; }

    void setModel(QAbstractItemModel* model) override;
    OverlayListModel* listModel() const { return model_; }

    // The row to bring into view. Only a change is acted on, and only when the content overflows
    // the viewport by more than a point: the bottom row of a reversed list is aligned to the
    // bottom edge, any other row is centred. Scrolls with an animation. `globalIndexHint`: where
    // the caller last saw the row, looked at first (a long list is searched otherwise).
    void setScrollTarget(const std::optional<OverlayRowID>& target, int globalIndexHint = -1);
    const std::optional<OverlayRowID>& scrollTarget() const { return scroll_.target(); }
    // Starts over at the default anchor (top, or bottom when the panel opened above its anchor)
    // and forgets the scroll target: the overlay does this each time it is shown.
    void resetScrollPosition();
    // The panel opened above its anchor: the list starts at its bottom.
    void setOverlayReversed(bool reversed) { scroll_.setReversed(reversed); }
    // While a live resize runs the rows keep the width they had; it is applied once it ends.
    void setLiveResizing(bool resizing);

    // The natural height of the rows (margins excluded), the viewport's height and the width
    // the rows lay out with.
    qreal contentHeight() const { return contentHeight_; }
    qreal viewportHeight() const { return viewportHeight_; }
    qreal listWidth() const;

    // The row under the pointer, and its global index in the current rows (none when it is no
    // longer listed).
    const std::optional<OverlayRowID>& hoveredRow() const { return pointer_.hovered(); }
    std::optional<int> hoveredGlobalIndex() const;

    // For a row delegate: a tag chip was clicked.
    void requestTagToggle(const QString& tag) { Q_EMIT tagToggleRequested(tag); }

    // QAbstractItemView
    QRect visualRect(const QModelIndex& index) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint& point) const override;
    // Typed text belongs to the overlay's search, never to a search of the list's own.
    void keyboardSearch(const QString&) override {}

    // The model row at a viewport y, or −1.
    int rowAtY(int y) const;
    // The rows that intersect the viewport now.
    std::pair<int, int> visibleRows() const;
    static constexpr int kRowSpacing = OverlayRowHeights::kRowSpacing;
    static constexpr int kVerticalMargin = OverlayListScrollModel::kVerticalMargin;
    static constexpr int kSideInset = 8;

Q_SIGNALS:
    // A press and a release of the left button on the same item row.
    void rowTapped(int globalIndex, const std::shared_ptr<ClipboardItem>& item, Qt::KeyboardModifiers modifiers);
    // The item row under the pointer changed (none: the pointer is over no item row).
    void hoveredRowChanged(const std::optional<QUuid>& itemID, const std::optional<int>& globalIndex);
    // A right press on the hovered row, resolved by its id at press time; nothing is emitted
    // when that row is no longer listed. Comes before contextMenuRequested.
    void rowRightPressed(int globalIndex, const std::shared_ptr<ClipboardItem>& item);
    void contextMenuRequested(int globalIndex, const std::shared_ptr<ClipboardItem>& item, const QPoint& globalPos);
    void contentHeightChanged(qreal naturalHeight);
    void viewportHeightChanged(qreal height);
    void listWidthChanged(qreal width);
    void tagToggleRequested(const QString& tag);

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    int horizontalOffset() const override { return 0; }
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex&) const override { return false; }
    void setSelection(const QRect&, QItemSelectionModel::SelectionFlags) override {}
    QRegion visualRegionForSelection(const QItemSelection&) const override { return {}; }

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void updateGeometries() override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool viewportEvent(QEvent* event) override;

    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QList<int>& roles = QList<int>()) override;
    void reset() override;
    void rowsInserted(const QModelIndex& parent, int start, int end) override;

private:
    // Rows came or went without a reset: heights kept by row start over.
    void rowsMoved();

    // The one place that chooses the delegate history rows are painted by.
    ClipboardItemDelegate* createRowDelegate();
    // Hands the model's row context to the delegate.
    void syncRowEnvironment();
    // The delegate measures a row (invalid index: every row) differently now.
    void rowSizeHintChanged(const QModelIndex& index);

    // Measures the rows in and around the viewport, keeping the first visible row (or the bottom
    // edge) where it was, then updates the scroll range and the metrics.
    void layoutViewport();
    void syncScrollBar();
    void publishMetrics();
    QStyleOptionViewItem rowOption(int row, const QRect& rect) const;
    QRect rowRect(int row) const;
    int scrollValue() const { return scroller_.offset(); }
    void updateHover(const QPoint& viewportPos);
    // The item row at a viewport y, if any.
    std::optional<int> itemRowAtY(int y) const;
    void updateHoverFromCursor();
    void applyListWidth();
    int rows() const { return model_ ? model_->rows() : 0; }

    std::unique_ptr<RowThumbnailCache> thumbnails_;
    std::unique_ptr<RowStateStore> rowStates_;
    ClipboardItemDelegate* rowDelegate_;
    OverlayListModel* model_ = nullptr;
    OverlayRowHeights heights_;
    OverlayListScrollModel scroll_{heights_};
    OverlayListScroller scroller_;
    qreal contentHeight_ = 0;
    qreal viewportHeight_ = 0;
    qreal listWidth_ = 400;
    bool liveResizing_ = false;
    bool inLayout_ = false;
    bool painting_ = false;
    OverlayListPointer pointer_;
};
