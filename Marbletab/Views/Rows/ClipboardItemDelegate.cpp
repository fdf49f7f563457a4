/*
 * Measures, draws and handles the mouse for clipboard rows in an item view, with caches that spare
 * most repeated work. row() gathers a record from the model, the environment, the hover and the
 * loaded state, and measure() turns it into a layout kept per item; painting, sizing, clicks and
 * tool tips work from that layout, so the areas that react match those drawn. Painting is what
 * starts loads; their results arrive through rowChanged, which drops the row's measures and asks
 * the view for its new size. attach() connects the view, its model and the hover tracking behind
 * the cursor.
 */
#include "Marbletab/Views/Rows/ClipboardItemDelegate.h"

#include "Marbletab/Themes/AppearanceManager.h"
#include "Marbletab/Themes/Theme.h"
#include "Marbletab/Views/Common/PlainToolTip.h"
#include "Marbletab/Views/Common/ThemedContainer.h"
#include "Marbletab/Views/Rows/RowPainter.h"
#include "Marbletab/Views/Rows/RowStateStore.h"
#include "Marbletab/Views/Rows/RowThumbnailCache.h"

#include <QAbstractItemView>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>

using Part = RowLayout::Part;

namespace {

// Layouts are heavy and needed for rows near the screen, while a view may ask for the height of
// every row in a long list. Heights are therefore kept apart and for far more rows, and they
// outlast the layouts they came from.
constexpr int kMaxLayouts = 1024;        // rows
constexpr int kLayoutVariantsPerRow = 6;
constexpr int kMaxHeights = 200'000;     // rows
constexpr int kSpinnerFrameMs = 50;
constexpr int kMaxDrawnRows = 512;
// Thumbnails arrive decoded at about the size they are drawn: this holds a few screens of them.
constexpr qsizetype kScaledThumbnailBytes = 16LL * 1024 * 1024;

// Null for an invalid index or one whose role holds no item; callers test for it.
std::shared_ptr<ClipboardItem> itemAt(const QModelIndex& index)
{
    return index.data(ClipboardItemDelegate::ItemRole).value<std::shared_ptr<ClipboardItem>>();
}

} // namespace

ClipboardItemDelegate::ClipboardItemDelegate(RowStateStore& states, RowThumbnailCache& thumbnails, QObject* parent)
    : QStyledItemDelegate(parent)
    , states_(states)
    , thumbnails_(thumbnails)
    , layouts_(kMaxLayouts)
    , heights_(kMaxHeights)
    , scaledThumbnails_(kScaledThumbnailBytes)
{
    clock_.start();
    spinnerTimer_.setSingleShot(true);
    spinnerTimer_.setInterval(kSpinnerFrameMs);
    // One frame of the spinners. The region is emptied after the update is requested and filled
    // again by the paint that follows, which also restarts the timer. Once no spinner is drawn,
    // nothing restarts it and the animation ends.
    connect(&spinnerTimer_, &QTimer::timeout, this, [this] {
        if (view_)
            view_->viewport()->update(spinnerRegion_);
        spinnerRegion_ = QRegion();
    });
    connect(&states_, &RowStateStore::rowChanged, this, &ClipboardItemDelegate::rowChanged);
    connect(&states_, &RowStateStore::mountsChanged, this, [this] {
        if (view_)
            view_->viewport()->update(); // the rows on screen check themselves as they are drawn
    });
    connect(&states_, &RowStateStore::overlayShown, this, qOverload<>(&ClipboardItemDelegate::invalidate));
    connect(&thumbnails_, &RowThumbnailCache::thumbnailReady, this, &ClipboardItemDelegate::rowChanged);
}

// The override cursor belongs to the whole application, so a push still owed must be popped here
// or the pointing hand would stay after the list is gone.
ClipboardItemDelegate::~ClipboardItemDelegate()
{
    if (didPushCursor_)
        QGuiApplication::restoreOverrideCursor();
}

// Equal settings return early, which keeps the caches. The cursor is reconciled because
// single-click paste may have been switched while a row is hovered.
void ClipboardItemDelegate::setEnvironment(const Environment& environment)
{
    if (environment == environment_)
        return;
    environment_ = environment;
    invalidate();
    reconcileCursor();
}

// The model is taken from the view once, here, so it must be set on the view before this call; a
// model set later is not followed. Mouse tracking is needed to get moves with no button pressed.
void ClipboardItemDelegate::attach(QAbstractItemView* view)
{
    view_ = view;
    viewport_ = view->viewport();
    view->setMouseTracking(true);
    view->viewport()->installEventFilter(this);
    if (QAbstractItemModel* model = view->model()) {
        connect(model, &QAbstractItemModel::dataChanged, this,
                [this](const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles) {
                    // A change of selection or badges keeps the measures: they are kept per state.
                    if (!roles.isEmpty() && !roles.contains(ItemRole) && !roles.contains(Qt::DisplayRole))
                        return;
                    for (int row = topLeft.row(); row <= bottomRight.row(); ++row)
                        if (const auto item = itemAt(topLeft.siblingAtRow(row)))
                            invalidate(item->id());
                });
        // A list filled afresh (a search) keeps the measures: they are checked against their
        // item when used.
        connect(model, &QAbstractItemModel::modelReset, this, [this] { setHovered({}); });
        // Handled before the removal, while the rows can still be read from the model and compared
        // with the hovered id.
        connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this,
                [this](const QModelIndex& parent, int first, int last) {
                    if (!view_)
                        return;
                    for (int row = first; row <= last; ++row)
                        if (const auto item = itemAt(view_->model()->index(row, 0, parent)); item && item->id() == hovered_)
                            setHovered({}); // a removed row owes the pointer its pop
                });
    }
}

// Drops everything measured or scaled. The invalid index in the signal stands for no single row,
// since all heights may have changed.
void ClipboardItemDelegate::invalidate()
{
    layouts_.clear();
    heights_.clear();
    scaledThumbnails_.clear();
    if (view_) {
        Q_EMIT sizeHintChanged(QModelIndex());
        view_->viewport()->update();
    }
}

// Only drops the row's cached values; it neither repaints nor announces a new size. A caller whose
// change can alter the height has to see to that, as rowChanged does.
void ClipboardItemDelegate::invalidate(const QUuid& id)
{
    layouts_.remove(id);
    heights_.remove(id);
    scaledThumbnails_.remove(id);
}

// Turns an id into an index, by the lookup if one was set, else from the rows drawn lately. When
// neither knows the row, its caches are still dropped and the viewport repainted, but no size
// change is announced.
void ClipboardItemDelegate::rowChanged(const QUuid& id)
{
    invalidate(id);
    if (!view_)
        return;
    // A row's state changes because it was drawn, so it is among the rows drawn lately.
    QModelIndex index = indexLookup_ ? indexLookup_(id) : QModelIndex(drawnRows_.value(id));
    if (index.isValid())
        Q_EMIT sizeHintChanged(index);
    view_->viewport()->update();
}

// Persistent indexes follow their rows when others are inserted or removed, and turn invalid when
// their own row goes. The model has to update each of them on such changes, so one is made only
// for a new or moved id and their number is bounded.
void ClipboardItemDelegate::rememberDrawn(const QUuid& id, const QModelIndex& index) const
{
    const auto found = drawnRows_.constFind(id);
    if (found != drawnRows_.constEnd() && *found == index)
        return;
    if (drawnRows_.size() >= kMaxDrawnRows)
        drawnRows_.clear(); // the rows drawn since are enough
    drawnRows_.insert(id, QPersistentModelIndex(index));
}

// The width set in the environment comes first, then the viewport's, and the option's rectangle is
// the last resort. Images are sized from this width even where the rows themselves are inset.
qreal ClipboardItemDelegate::listWidth(const QStyleOptionViewItem& option) const
{
    if (environment_.listWidth > 0)
        return environment_.listWidth;
    if (view_)
        return view_->viewport()->width();
    return option.rect.width();
}

qreal ClipboardItemDelegate::rowWidth(const QStyleOptionViewItem& option) const
{
    // A list that insets its rows gives them their width; else a row is as wide as the list.
    return option.rect.width() > 0 ? option.rect.width() : listWidth(option);
}

// An image width of 300 and a greatest height of 160 on a screen with ratio 2 ask for a thumbnail
// of at most 600 by 320 pixels.
QSize ClipboardItemDelegate::thumbnailBox(const ClipboardItemRow& row, const QStyleOptionViewItem& option) const
{
    // The largest frame the row can give its image, in the device pixels of the list's screen.
    const QWidget* widget = option.widget ? option.widget : view_.data();
    const qreal ratio = widget ? widget->devicePixelRatioF() : qApp->devicePixelRatio();
    return (QSizeF(row.imageWidth, row.maxImageHeight) * ratio).toSize();
}

// Builds the full record for one row. Without an item it returns early with only the general
// fields set, so callers must test record.item before measuring. The purpose decides whether the
// stores are told that the row is on screen or only asked what they already hold.
ClipboardItemRow ClipboardItemDelegate::row(const QModelIndex& index, const QStyleOptionViewItem& option,
                                            Purpose purpose) const
{
    ClipboardItemRow row;
    row.item = itemAt(index);
    row.theme = &ThemedContainer::theme(option.widget ? option.widget : view_.data());
    row.dark = AppearanceManager::isDarkTheme();
    row.palette = option.palette;
    // The model's own answer wins; the view's selection state counts only when the model gives
    // none.
    const QVariant selected = index.data(IsSelectedRole);
    row.isSelected = selected.isValid() ? selected.toBool() : bool(option.state & QStyle::State_Selected);
    row.appearance = environment_.appearance;
    row.maxImageHeight = ClipboardItemRow::maxImageHeightFor(environment_.appearance.density);
    row.imageWidth = ClipboardItemRow::imageWidthFor(listWidth(option));
    row.activeTags = environment_.activeTags;
    const QVariant number = index.data(RowNumberRole);
    // Without a number from the model the rows count from 1, so the row at index 0 shows 1.
    row.rowNumber = number.isValid() ? number.toInt() : index.row() + 1;
    row.showRowNumber = index.data(ShowRowNumberRole).toBool();
    if (!row.item)
        return row;
    row.isHovered = row.item->id() == hovered_;
    const bool standard = environment_.appearance.density != PanelDensity::list;
    // Only drawing a row shows it: measuring one (a list asks for many heights) starts nothing.
    RowStateStore::RowState state;
    if (purpose == Purpose::drawing) {
        state = states_.rowShown(row.item, environment_.appearance.density);
    } else {
        state = states_.state(row.item->id()).value_or(RowStateStore::RowState());
        // A link row about to be shown for the first time shows its card loading.
        if (!state.linkCard && standard && row.contentType() == ContentType::url)
            state.linkCard = LinkPreviewView(row.item->content());
    }
    row.fileInfo = state.fileInfo;
    row.imageState = state.imageState;
    row.imageDims = state.imageDims;
    row.linkCard = state.linkCard;
    if (standard && row.contentType() == ContentType::image) {
        // thumbnail() is given the size wanted for drawing, while cached() only looks up what is
        // there.
        const RowThumbnailCache::Thumbnail* thumbnail = purpose == Purpose::drawing
            ? thumbnails_.thumbnail(row.item, thumbnailBox(row, option))
            : thumbnails_.cached(row.item->id());
        // The size of the original image, not of the decoded thumbnail, goes into the layout, so
        // the frame does not depend on the scale the thumbnail was decoded at.
        if (thumbnail)
            row.thumbnailSize = QSizeF(thumbnail->originalSize);
    }
    return row;
}

// Returns a copy, empty when there is no item, so callers may keep it while the cache changes.
RowLayout ClipboardItemDelegate::layout(const QModelIndex& index, const QStyleOptionViewItem& option) const
{
    const ClipboardItemRow record = row(index, option);
    if (!record.item)
        return {};
    return measure(record, int(rowWidth(option)));
}

// Finds the row's layout for this width, density, theme and state, or computes and stores it. The
// reference points into layouts_ and holds only until that entry is dropped or gets another
// variant, so use it at once or copy it. The record must have an item.
const RowLayout& ClipboardItemDelegate::measure(const ClipboardItemRow& record, int width) const
{
    const QUuid id = record.item->id();
    // One byte for what can alter a layout: bit 0 selected, bit 1 hovered, bit 2 number shown,
    // bits 3 to 6 the number held to 1–9, bit 7 thumbnail known. A selected row showing number 3,
    // without a thumbnail, gives 1 + 4 + 24 = 29.
    const quint8 state = quint8((record.isSelected ? 1 : 0) | (record.isHovered ? 2 : 0) | (record.showRowNumber ? 4 : 0) |
                                (std::clamp(record.rowNumber, 1, 9) << 3) | (record.thumbnailSize ? 0x80 : 0));
    RowLayouts* layouts = layouts_.object(id);
    if (layouts && layouts->source.isOf(record.item)) {
        for (const LayoutVariant& variant : layouts->variants)
            if (variant.width == width && variant.density == record.appearance.density && variant.state == state &&
                variant.dark == record.dark && variant.theme == record.theme->id)
                return variant.layout;
    } else {
        // Reached when nothing is cached or the cached layouts were measured from another item
        // under the same id; the insert then replaces and deletes the old entry.
        layouts_.insert(id, new RowLayouts{MeasuredItem(record.item), {}});
        layouts = layouts_.object(id);
    }
    QList<LayoutVariant>& variants = layouts->variants;
    // The variant added first goes first, however often it was used. This must happen before the
    // append, since the reference returned points at the last element.
    if (variants.size() >= kLayoutVariantsPerRow)
        variants.removeFirst();
    variants.append({width, record.appearance.density, state, record.theme->id, record.dark, record.layout(width)});
    const RowLayout& measured = variants.last().layout;

    RowHeights* heights = heights_.object(id);
    if (!heights || !heights->source.isOf(record.item)) {
        heights_.insert(id, new RowHeights{MeasuredItem(record.item), {}});
        heights = heights_.object(id);
    }
    // One height per width and density, whatever the selection or hover: the newest measure
    // replaces the earlier one.
    heights->heights.removeIf([&](const RowHeight& h) { return h.width == width && h.density == record.appearance.density; });
    heights->heights.append({width, record.appearance.density, measured.size.height()});
    return measured;
}

// Gives the thumbnail at the exact pixel size of its frame, scaled once and reused until the
// source image or the size changes. Null when the layout has no thumbnail frame or no thumbnail is
// loaded. The pixmap belongs to the cache, so the pointer is for immediate drawing only.
const QPixmap* ClipboardItemDelegate::scaledThumbnail(const ClipboardItemRow& record, const RowLayout& layout,
                                                      qreal ratio) const
{
    const RowLayout::Element* frame = layout.find(Part::thumbnail);
    const RowThumbnailCache::Thumbnail* thumbnail = frame ? thumbnails_.cached(record.item->id()) : nullptr;
    if (!thumbnail)
        return nullptr;
    const QSize pixels = (frame->symbolRect.size() * ratio).toSize();
    const QUuid id = record.item->id();
    if (const ScaledThumbnail* scaled = scaledThumbnails_.object(id);
        scaled && scaled->source == thumbnail->image.cacheKey() && scaled->pixels == pixels)
        return &scaled->pixmap;
    QPixmap pixmap = QPixmap::fromImage(thumbnail->image.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    pixmap.setDevicePixelRatio(ratio);
    // Four bytes per pixel: 600 by 320 costs 768,000, so the 16 MiB limit holds 21 of that size.
    const qsizetype cost = qsizetype(pixels.width()) * pixels.height() * 4;
    scaledThumbnails_.insert(id, new ScaledThumbnail{thumbnail->image.cacheKey(), pixels, std::move(pixmap)}, cost);
    // Looked up again because QCache deletes at once an object that costs more than the whole
    // limit; the result is then null.
    const ScaledThumbnail* inserted = scaledThumbnails_.object(id);
    return inserted ? &inserted->pixmap : nullptr;
}

void ClipboardItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const ClipboardItemRow record = row(index, option, Purpose::drawing);
    if (!record.item)
        return QStyledItemDelegate::paint(painter, option, index);
    const RowLayout& measured = measure(record, int(rowWidth(option)));
    rememberDrawn(record.item->id(), index);
    RowPainter::Extras extras;
    extras.thumbnail = scaledThumbnail(record, measured, painter->device()->devicePixelRatioF());
    if (const RowLayout::Element* spinner = measured.find(Part::cardSpinner)) {
        // One turn a second from a clock shared by all rows, so the spinners move in step: 2,250
        // ms gives 0.25 of a turn.
        extras.spinnerTurn = double(clock_.elapsed() % 1000) / 1000.0;
        // Collected only when drawing on the viewport itself, in its coordinates; a drawing onto
        // another device adds nothing to repaint.
        if (view_ && painter->device() == view_->viewport())
            spinnerRegion_ += spinner->rect.translated(option.rect.topLeft()).toAlignedRect();
        // A running timer is left alone: restarting it for each spinner would push the next frame
        // back.
        if (!spinnerTimer_.isActive())
            spinnerTimer_.start();
    }
    RowPainter::paint(*painter, measured, option.rect.topLeft(), extras);
}

// Answers from the cached heights when it can and measures otherwise. The width is cut to an int
// just as in paint, because it is part of the key in both caches. Heights are rounded up, 41.2 to
// 42, so the last pixels are not lost.
QSize ClipboardItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto item = itemAt(index);
    if (!item)
        return QStyledItemDelegate::sizeHint(option, index);
    const int width = int(rowWidth(option));
    if (const RowHeights* heights = heights_.object(item->id()); heights && heights->source.isOf(item))
        for (const RowHeight& height : heights->heights)
            if (height.width == width && height.density == environment_.appearance.density)
                return QSize(width, int(std::ceil(height.height)));
    return QSize(width, int(std::ceil(layout(index, option).size.height())));
}

// Handles left clicks on a chip or the card's open button, and leaves the others to the view by
// returning false. The press is consumed as well as the release, but only the release acts, so a
// double click does not add an action of its own on its second press.
bool ClipboardItemDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                        const QModelIndex& index)
{
    const bool press = event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick;
    const bool release = event->type() == QEvent::MouseButtonRelease;
    if (!press && !release)
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton)
        return false;
    const RowLayout measured = layout(index, option);
    const QPointF local = mouse->position() - option.rect.topLeft();
    if (const RowLayout::Element* chip = measured.elementAt(local, Part::chip)) {
        if (release)
            Q_EMIT tagToggled(chip->tag);
        return true; // the click belongs to the chip, not to the row
    }
    if (measured.elementAt(local, Part::cardOpenButton)) {
        if (release)
            if (const auto item = itemAt(index))
                LinkPreviewView::open(item->content(), opener_);
        return true;
    }
    return false;
}

// Only chips have a tip here; elsewhere the base class decides. The row's rectangle is passed
// along so that the tip closes when the pointer leaves the row.
bool ClipboardItemDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                      const QModelIndex& index)
{
    if (event->type() == QEvent::ToolTip) {
        const RowLayout measured = layout(index, option);
        if (const RowLayout::Element* chip = measured.elementAt(QPointF(event->pos() - option.rect.topLeft()), Part::chip)) {
            // A tag is the user's text: shown as written, never as markup.
            QToolTip::showText(event->globalPos(),
                               plainToolTip(chip->toolTip),
                               view, view->visualRect(index));
            return true;
        }
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

bool ClipboardItemDelegate::eventFilter(QObject* watched, QEvent* event)
{
    if (!viewport_ || watched != viewport_)
        return QStyledItemDelegate::eventFilter(watched, event);
    // The viewport is watched, not edited: its events are only observed.
    switch (event->type()) {
    case QEvent::MouseMove:
        if (view_) {
            const QPoint position = static_cast<QMouseEvent*>(event)->position().toPoint();
            setHovered(view_->indexAt(position));
            updatePointer(position);
        }
        break;
    case QEvent::Leave:
        // Also sent while the view is being torn down: the view is touched only later, if alive.
        QMetaObject::invokeMethod(
            this,
            [this] {
                // Queued with the delegate as context, so the call is dropped if the delegate is
                // destroyed first; the destructor then pops the cursor.
                setHovered({});
                if (viewport_)
                    viewport_->unsetCursor();
            },
            Qt::QueuedConnection);
        break;
    default: break;
    }
    return false;
}

// Hover is kept by item id, not by index, so it stays right when rows shift. An invalid index or a
// row without an item gives the null id, meaning nothing is hovered. Moves within one row return
// early and cause no repaint.
void ClipboardItemDelegate::setHovered(const QModelIndex& index)
{
    const auto item = index.isValid() ? itemAt(index) : nullptr;
    const QUuid id = item ? item->id() : QUuid();
    if (id == hovered_)
        return;
    hovered_ = id;
    reconcileCursor();
    if (view_)
        view_->viewport()->update(); // the hover hint comes and goes
}

// Compares what is wanted with what was pushed, so it can be called after any change and repeated
// calls do nothing. Override cursors form a stack, and a second push would need a second pop.
void ClipboardItemDelegate::reconcileCursor()
{
    // At most one push, popped only by us: the hovered row owes it while single-click paste is on.
    const bool wanted = environment_.appearance.singleClickToPaste && !hovered_.isNull();
    if (wanted && !didPushCursor_) {
        QGuiApplication::setOverrideCursor(Qt::PointingHandCursor);
        didPushCursor_ = true;
    } else if (!wanted && didPushCursor_) {
        QGuiApplication::restoreOverrideCursor();
        didPushCursor_ = false;
    }
}

// Shows the hand over a chip or the open button. The caller must have checked view_. An override
// cursor pushed by reconcileCursor hides the viewport's own cursor, so this one shows while none
// is pushed.
void ClipboardItemDelegate::updatePointer(const QPoint& viewportPosition)
{
    const QModelIndex index = view_->indexAt(viewportPosition);
    bool overControl = false;
    if (index.isValid()) {
        // Rebuilt by hand, as no option comes with a mouse move. Rectangle and selection have to
        // match what the view passes when painting, or the areas tested could differ from those on
        // screen.
        QStyleOptionViewItem option;
        option.initFrom(view_->viewport());
        option.rect = view_->visualRect(index);
        option.widget = view_;
        if (view_->selectionModel() && view_->selectionModel()->isSelected(index))
            option.state |= QStyle::State_Selected;
        const RowLayout measured = layout(index, option);
        const QPointF local = QPointF(viewportPosition) - option.rect.topLeft();
        overControl = measured.elementAt(local, Part::chip) || measured.elementAt(local, Part::cardOpenButton);
    }
    if (overControl)
        view_->viewport()->setCursor(Qt::PointingHandCursor);
    else
        view_->viewport()->unsetCursor();
}
