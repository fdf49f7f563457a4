#pragma once

#include "Marbletab/Models/ClipboardItem.h"
#include "Marbletab/Views/Rows/ClipboardItemRow.h"
#include "Marbletab/Views/Rows/LinkPreviewView.h"
#include "Marbletab/Views/Rows/MeasuredItem.h"
#include "Marbletab/Views/Rows/RowLayout.h"

#include <QCache>
#include <QHash>
#include <QPersistentModelIndex>
#include <QElapsedTimer>
#include <QPointer>
#include <QRegion>
#include <QSet>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QUuid>

#include <functional>
#include <memory>

class QAbstractItemView;
class RowStateStore;
class RowThumbnailCache;

// Paints history rows in a list view. The model gives each row its item and position through
// the roles below; the list's settings come through the environment. Rows are measured once per
// (item, width, density) and drawn from that measure, so a warm row costs only its drawing; a
// thumbnail that is not decoded yet costs only the placeholder, and the row is measured again
// when the image arrives. Attached to its view, the delegate follows the pointer for the hover
// hint and the pointing hand of single-click paste, and handles clicks on tag chips and on the
// link card's open button.
class ClipboardItemDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    enum Role {
        ItemRole = Qt::UserRole + 0x180, // std::shared_ptr<ClipboardItem>
        IsSelectedRole,                  // bool; else the view's selection decides
        RowNumberRole,                   // int, 1-based paste-shortcut position
        ShowRowNumberRole,               // bool
    };

    // What the overlay passes to every row alike.
    struct Environment {
        RowAppearance appearance;
        // The list's width, which the thumbnails' width follows; 0: the attached view's viewport
        // width. A row is as wide as the rectangle it is given, else as the list.
        qreal listWidth = 0;
        QSet<QString> activeTags;        // lower-cased
        friend bool operator==(const Environment&, const Environment&) = default;
    };

    ClipboardItemDelegate(RowStateStore& states, RowThumbnailCache& thumbnails, QObject* parent = nullptr);
    ~ClipboardItemDelegate() override;

    const Environment& environment() const { return environment_; }
    void setEnvironment(const Environment& environment);

    // Follows the view's pointer, model and theme; one view per delegate.
    void attach(QAbstractItemView* view);
    // Forgets every measured row (a new day changes the date texts; the theme changed).
    void invalidate();
    void invalidate(const QUuid& id);

    // The open button's handler (the desktop's by default).
    void setOpener(LinkPreviewView::Opener opener) { opener_ = std::move(opener); }
    // Finds a row's index by item id, to re-measure it when its state changes; by default the
    // rows drawn lately are searched.
    void setIndexLookup(std::function<QModelIndex(const QUuid&)> lookup) { indexLookup_ = std::move(lookup); }

    QUuid hoveredRow() const { return hovered_; }
    bool hasPushedCursor() const { return didPushCursor_; }

    // The row record for an index. Drawing shows the row: its checks start, its link card and
    // thumbnail are asked for; measuring it has no effect.
    enum class Purpose { measuring, drawing };
    ClipboardItemRow row(const QModelIndex& index, const QStyleOptionViewItem& option,
                         Purpose purpose = Purpose::measuring) const;
    // The measured layout of an index, as the row is drawn now.
    RowLayout layout(const QModelIndex& index, const QStyleOptionViewItem& option) const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

Q_SIGNALS:
    // A tag chip was clicked: the tag as stored.
    void tagToggled(const QString& tag);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The measured layouts of one row: a few variants (width, density, selection, hover, badge,
    // theme), newest last.
    struct LayoutVariant {
        int width;
        PanelDensity density;
        quint8 state;
        QString theme;
        bool dark;
        RowLayout layout;
    };
    struct RowLayouts {
        MeasuredItem source;
        QList<LayoutVariant> variants;
    };
    struct RowHeight {
        int width;
        PanelDensity density;
        qreal height;
    };
    struct RowHeights {
        MeasuredItem source;
        QList<RowHeight> heights;
    };

    // The row's measured layout, from the cache when it is there; valid until the next call.
    const RowLayout& measure(const ClipboardItemRow& record, int width) const;
    // The thumbnail scaled once to the size it is drawn at.
    const QPixmap* scaledThumbnail(const ClipboardItemRow& record, const RowLayout& layout, qreal ratio) const;
    qreal listWidth(const QStyleOptionViewItem& option) const;
    qreal rowWidth(const QStyleOptionViewItem& option) const;
    // The device-pixel box a row's thumbnail is decoded for.
    QSize thumbnailBox(const ClipboardItemRow& row, const QStyleOptionViewItem& option) const;
    void rememberDrawn(const QUuid& id, const QModelIndex& index) const;
    void rowChanged(const QUuid& id);
    void setHovered(const QModelIndex& index);
    void reconcileCursor();
    void updatePointer(const QPoint& viewportPosition);

    RowStateStore& states_;
    RowThumbnailCache& thumbnails_;
    Environment environment_;
    QPointer<QAbstractItemView> view_;
    QPointer<QWidget> viewport_;
    LinkPreviewView::Opener opener_ = LinkPreviewView::liveOpener();
    std::function<QModelIndex(const QUuid&)> indexLookup_;
    mutable QCache<QUuid, RowLayouts> layouts_;
    mutable QCache<QUuid, RowHeights> heights_;
    mutable QHash<QUuid, QPersistentModelIndex> drawnRows_;
    struct ScaledThumbnail {
        qint64 source;  // QImage::cacheKey() of the decoded image
        QSize pixels;
        QPixmap pixmap;
    };
    mutable QCache<QUuid, ScaledThumbnail> scaledThumbnails_;
    QUuid hovered_;
    bool didPushCursor_ = false;
    mutable QTimer spinnerTimer_;
    // Where spinners were drawn in the viewport since the last frame: the next frame repaints only
    // there, not every row in view.
    mutable QRegion spinnerRegion_;
    QElapsedTimer clock_;
};
