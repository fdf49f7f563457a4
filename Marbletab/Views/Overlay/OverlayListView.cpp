/*
 * Shows the overlay's rows with its own geometry, scrolling and pointer handling in place of the
 * base class's. Changes to the model, the row sizes, the viewport or the scroll position lead to
 * layoutViewport(), which has the scroll model measure the rows in view and then sets the bar's
 * range and offset. Painting and hit tests read the same row rectangles. The flags inLayout_ and
 * painting_ keep signals raised during a pass from starting another one inside it. Pointer state
 * is kept by row id, because row numbers change with the list.
 */
#include "Marbletab/Views/Overlay/OverlayListView.h"

#include "Marbletab/Views/Common/ThemedContainer.h"
#include "Marbletab/Views/Overlay/SearchSectionHeader.h"
#include "Marbletab/Views/Rows/ClipboardItemDelegate.h"

#include <QContextMenuEvent>
#include <QCursor>
#include <QMouseEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScrollBar>

#include <utility>

OverlayListView::OverlayListView(QWidget* parent)
    : OverlayListView(RowServices(), parent)
{
}

OverlayListView::OverlayListView(RowServices services, QWidget* parent)
    : QAbstractItemView(parent)
    , thumbnails_(std::make_unique<RowThumbnailCache>(std::move(services.thumbnails)))
    , rowStates_([&] {
        // The store is given a plain pointer to the cache, so the cache has to be constructed
        // before the store.
        services.states.thumbnails = thumbnails_.get();
        return std::make_unique<RowStateStore>(std::move(services.states));
    }())
    , rowDelegate_(createRowDelegate())
    , heights_([this](int row) {
        // Rows are measured at the published list width, not the viewport's current one. During a
        // live resize the two differ, and heights keep to the old width until the resize ends.
        const QStyleOptionViewItem option =
            rowOption(row, QRect(0, 0, qRound(model_->listWidth()) - 2 * kSideInset, 0));
        return itemDelegate()->sizeHint(option, model_->index(row)).height();
    })
    , scroller_(*verticalScrollBar())
{
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::NoFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollMode(ScrollPerPixel);
    // Selection is not kept by the view: rowOption() takes it from the model's row inputs.
    setSelectionMode(NoSelection);
    setEditTriggers(NoEditTriggers);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    // Without tracking, move events would arrive only while a button is down and hover would not
    // follow the pointer.
    viewport()->setMouseTracking(true);
    verticalScrollBar()->setSingleStep(20);
    setItemDelegate(rowDelegate_);
}

OverlayListView::~OverlayListView()
{
    // The delegate draws from the state store and the cache: it goes first.
    setItemDelegate(nullptr);
    // As a child of the view it would otherwise live until the base destructor, when the members
    // it refers to are already gone.
    delete rowDelegate_;
}

ClipboardItemDelegate* OverlayListView::createRowDelegate()
{
    auto* delegate = new ClipboardItemDelegate(*rowStates_, *thumbnails_, this);
    connect(delegate, &ClipboardItemDelegate::tagToggled, this, &OverlayListView::requestTagToggle);
    connect(delegate, &QAbstractItemDelegate::sizeHintChanged, this, &OverlayListView::rowSizeHintChanged);
    return delegate;
}

// Hands the delegate the model's row context and list width. It has to run before rows are
// measured or painted under a new context, so the handlers of model changes call it first.
void OverlayListView::syncRowEnvironment()
{
    if (!model_)
        return;
    const OverlayRowContext& context = model_->rowContext();
    ClipboardItemDelegate::Environment environment;
    environment.appearance = context.appearance;
    environment.listWidth = model_->listWidth();
    environment.activeTags = context.activeTags;
    rowDelegate_->setEnvironment(environment);
}

void OverlayListView::rowSizeHintChanged(const QModelIndex& index)
{
    if (!model_)
        return;
    // An invalid index stands for all rows, a valid one for a single row of the current model.
    if (!index.isValid()) {
        // Every row may measure differently (a new showing, the theme, the row settings).
        heights_.forgetKeptHeights();
        // A layout pass is reading the heights row by row at this moment, so they are not rebuilt
        // under it.
        if (!inLayout_)
            heights_.rebuildHeights();
    } else if (index.model() == model_ && index.row() < rows()) {
        // A row's file state, link card or thumbnail arrived.
        heights_.rowChanged(index.row());
    }
    // With the view as its context, the queued call is dropped if the view is destroyed before it
    // runs.
    if (painting_) {
        // A row drawn just now answered at once (a cached link card): lay out after this paint.
        QMetaObject::invokeMethod(this, [this] { layoutViewport(); viewport()->update(); }, Qt::QueuedConnection);
        return;
    }
    layoutViewport();
    viewport()->update();
}

void OverlayListView::setModel(QAbstractItemModel* model)
{
    if (model_) {
        disconnect(model_, &OverlayListModel::rowGeometryChanged, this, nullptr);
        disconnect(model_, &QAbstractItemModel::rowsRemoved, this, nullptr);
    }
    model_ = qobject_cast<OverlayListModel*>(model);
    Q_ASSERT(model_ || !model);
    // Both model_ and the heights are set before the base class is called, because its setModel()
    // calls reset(), which already lays out rows.
    heights_.setModel(model_);
    QAbstractItemView::setModel(model);
    if (model_) {
        rowDelegate_->attach(this);
        syncRowEnvironment();
        connect(model_, &OverlayListModel::rowGeometryChanged, this, [this] {
            // The environment comes first: the heights that follow are measured by the delegate
            // with it.
            syncRowEnvironment();
            heights_.rebuildHeights();
            layoutViewport();
            viewport()->update();
        });
        // Removals are taken from the model's signal, while insertions arrive through the
        // rowsInserted() override.
        connect(model_, &QAbstractItemModel::rowsRemoved, this, &OverlayListView::rowsMoved);
        model_->setListWidth(listWidth_);
    }
    reset();
}

// --- Geometry ---------------------------------------------------------------------------------

int OverlayListView::rowAtY(int y) const
{
    return scroll_.rowAtViewportY(y, scrollValue());
}

std::pair<int, int> OverlayListView::visibleRows() const
{
    return scroll_.visibleRows(scrollValue(), viewport()->height());
}

QRect OverlayListView::rowRect(int row) const
{
    // The rectangle is in viewport coordinates at the current offset, so it holds only until the
    // next scroll or layout.
    const int y = scroll_.rowTopInViewport(row, scrollValue());
    return {kSideInset, y, viewport()->width() - 2 * kSideInset, heights_.rowHeight(row)};
}

void OverlayListView::syncScrollBar()
{
    scroller_.setRange(scroll_.maximumOffset(viewport()->height()), viewport()->height());
}

void OverlayListView::layoutViewport()
{
    // Measuring can make the delegate report a size change, which leads back here; the nested call
    // returns and the outer pass goes on.
    if (!model_ || inLayout_)
        return;
    inLayout_ = true;
    if (const std::optional<int> offset = scroll_.layOut(scrollValue(), viewport()->height())) {
        // The range is set before the offset because the bar clamps its value: with an old maximum
        // of 500, an offset of 620 would end at 500.
        syncScrollBar();
        scroller_.setOffset(*offset);
    }
    // This also covers a list without rows, where layOut() answers nothing and the range has to
    // shrink to 0.
    syncScrollBar();
    inLayout_ = false;
    // Sent after inLayout_ is cleared, so that a receiver which resizes the view in response gets
    // a real layout.
    publishMetrics();
}

void OverlayListView::publishMetrics()
{
    const qreal natural = qreal(heights_.naturalHeight());
    if (natural != contentHeight_) {
        // Stored before the signal, so that a nested call from a receiver does not announce the
        // same height again.
        contentHeight_ = natural;
        Q_EMIT contentHeightChanged(natural);
    }
    const qreal height = viewport()->height();
    if (height != viewportHeight_) {
        viewportHeight_ = height;
        Q_EMIT viewportHeightChanged(height);
    }
}

qreal OverlayListView::listWidth() const
{
    return listWidth_;
}

void OverlayListView::applyListWidth()
{
    const qreal width = viewport()->width();
    // An unchanged width stops here, so the model is told only of real changes.
    if (width == listWidth_)
        return;
    listWidth_ = width;
    Q_EMIT listWidthChanged(width);
    if (model_)
        model_->setListWidth(width);
}

void OverlayListView::setLiveResizing(bool resizing)
{
    if (liveResizing_ == resizing)
        return;
    // While the flag is set, resizeEvent() leaves the list width alone; clearing it applies the
    // final width once.
    liveResizing_ = resizing;
    if (!resizing)
        applyListWidth();
}

// --- Scrolling --------------------------------------------------------------------------------

void OverlayListView::resetScrollPosition()
{
    scroller_.stop();
    scroll_.reset();
    // Zero is only the starting point: in a reversed list the reset has made the model stick to
    // the bottom, and the layout below moves the offset there.
    scroller_.setOffset(0);
    layoutViewport();
    viewport()->update();
}

void OverlayListView::setScrollTarget(const std::optional<OverlayRowID>& target, int globalIndexHint)
{
    // The target is recorded before the other conditions are tested, so a null target clears it,
    // and one that cannot be scrolled to now is not tried again until it changes.
    if (!scroll_.setTarget(target) || !target || !model_)
        return;
    // The overflow test needs heights that match the current rows and viewport.
    layoutViewport();
    if (!scroll_.overflows(viewport()->height()))
        return;
    const std::optional<int> row = model_->rowForID(*target, globalIndexHint);
    if (!row)
        return;
    // Only the last row of a reversed list is aligned to the bottom edge; any other target is
    // centred.
    const bool alignBottom = model_->rowContext().listReversed && model_->lastRowID() == target;
    scroll_.measureAround(*row, viewport()->height());
    // Measuring may have lengthened the content, and the bar would cut the move short at its old
    // maximum.
    syncScrollBar();
    scroller_.move(scroll_.moveToRow(*row, alignBottom, scrollValue(), viewport()->height()));
}

void OverlayListView::scrollContentsBy(int, int)
{
    // Changes the layout itself makes to the bar end here. User scrolls and animation frames pass
    // and are laid out alike.
    if (inLayout_ || scroller_.adjusting())
        return;
    // Following the user: the list stays on its bottom edge while it is there.
    scroll_.followScroll(scrollValue(), viewport()->height());
    layoutViewport();
    viewport()->update();
    // The rows have moved under a pointer that may be standing still.
    updateHoverFromCursor();
}

void OverlayListView::updateGeometries()
{
    QAbstractItemView::updateGeometries();
    syncScrollBar();
}

int OverlayListView::verticalOffset() const
{
    return scrollValue();
}

void OverlayListView::scrollTo(const QModelIndex& index, ScrollHint)
{
    // Section headers are never scroll targets, and the hint is ignored because the scroll model
    // chooses the alignment.
    if (model_ && index.isValid() && !model_->isHeader(index.row()))
        setScrollTarget(model_->rowID(index.row()));
}

QRect OverlayListView::visualRect(const QModelIndex& index) const
{
    if (!model_ || !index.isValid() || index.row() >= rows())
        return {};
    return rowRect(index.row());
}

QModelIndex OverlayListView::indexAt(const QPoint& point) const
{
    const int row = rowAtY(point.y());
    // Unlike itemRowAtY(), this can answer a header's index; margins and the spacing between rows
    // give an invalid one.
    return row < 0 || !model_ ? QModelIndex() : model_->index(row);
}

QModelIndex OverlayListView::moveCursor(CursorAction, Qt::KeyboardModifiers)
{
    // The overlay's own key handling moves the selection.
    return currentIndex();
}

// --- Model changes ----------------------------------------------------------------------------

void OverlayListView::reset()
{
    QAbstractItemView::reset();
    // The base class lays the items out on a zero timer, which repaints the viewport again after
    // the paint this reset asks for: a second paint of every row in view for each new list.
    // Laid out now, both land in one paint.
    executeDelayedItemsLayout();
    // An animation begun for the previous rows would go on moving the new ones.
    scroller_.stop();
    rowsMoved();
}

void OverlayListView::rowsInserted(const QModelIndex& parent, int start, int end)
{
    QAbstractItemView::rowsInserted(parent, start, end);
    rowsMoved();
}

// Common path after a reset, an insertion or a removal. Presses are dropped first, so a button
// released after the change is not matched with a row pressed before it. Heights are rebuilt
// before the layout that reads them, and hover comes last because it needs the final positions.
void OverlayListView::rowsMoved()
{
    pointer_.forgetPresses();
    heights_.rebuildHeights();
    layoutViewport();
    viewport()->update();
    updateHoverFromCursor();
}

void OverlayListView::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles)
{
    Q_UNUSED(topLeft);
    Q_UNUSED(bottomRight);
    Q_UNUSED(roles);
    // No heights are rebuilt here: changes that affect them arrive through rowGeometryChanged or
    // the delegate's size hint signal.
    syncRowEnvironment();
    viewport()->update();
}

// --- Painting ---------------------------------------------------------------------------------

QStyleOptionViewItem OverlayListView::rowOption(int row, const QRect& rect) const
{
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = rect;
    option.widget = this;
    // Assigned rather than added to, which drops the flags the base class filled in; hover and
    // selection are then set from the view's own state. Measuring, painting and control clicks
    // share this option.
    option.state = QStyle::State_Enabled | QStyle::State_Active;
    if (pointer_.hovered() == model_->rowID(row))
        option.state |= QStyle::State_MouseOver;
    if (!model_->isHeader(row) && model_->rowInputs(row).isSelected)
        option.state |= QStyle::State_Selected;
    return option;
}

void OverlayListView::paintEvent(QPaintEvent*)
{
    if (!model_ || rows() == 0)
        return;
    QPainter painter(viewport());
    const Theme& theme = ThemedContainer::theme(this);
    // While this is set, a size change reported by the delegate is queued instead of moving rows
    // in the middle of the loop.
    const QScopedValueRollback painting(painting_, true);
    const auto [first, last] = visibleRows();
    for (int row = first; row <= last && row < rows(); ++row) {
        const QRect rect = rowRect(row);
        // Section headers are drawn here with their item count and do not reach the delegate's
        // paint().
        if (const SearchSection* section = model_->sectionAt(row)) {
            SearchSectionHeader{section->icon, section->title, int(section->items().size())}.paint(painter, rect, theme);
            continue;
        }
        itemDelegate()->paint(&painter, rowOption(row, rect), model_->index(row));
    }
}

void OverlayListView::resizeEvent(QResizeEvent* event)
{
    QAbstractItemView::resizeEvent(event);
    // During a live resize the width waits for setLiveResizing(false), but the layout still
    // follows the new height.
    if (!liveResizing_)
        applyListWidth();
    layoutViewport();
}

// --- Pointer ----------------------------------------------------------------------------------

std::optional<int> OverlayListView::itemRowAtY(int y) const
{
    // Only y decides, so a click in the side inset beside a row counts as on that row.
    const int row = model_ ? rowAtY(y) : -1;
    if (row < 0 || model_->isHeader(row))
        return std::nullopt;
    return row;
}

void OverlayListView::updateHover(const QPoint& viewportPos)
{
    const std::optional<int> row =
        viewport()->rect().contains(viewportPos) ? itemRowAtY(viewportPos.y()) : std::nullopt;
    const std::optional<OverlayRowID> hovered = row ? std::optional(model_->rowID(*row)) : std::nullopt;
    const int hint = row ? model_->globalIndex(*row) : -1;
    // Moves within the same row end here, without a repaint or a signal.
    if (!pointer_.hover(hovered, hint))
        return;
    viewport()->update();
    if (hovered)
        Q_EMIT hoveredRowChanged(hovered->itemID, hint);
    else
        Q_EMIT hoveredRowChanged(std::nullopt, std::nullopt);
}

void OverlayListView::updateHoverFromCursor()
{
    // With the pointer elsewhere, a hovered row is kept as long as the model still has its id.
    if (viewport()->underMouse())
        updateHover(viewport()->mapFromGlobal(QCursor::pos()));
    else if (pointer_.hovered() && model_ && !model_->rowForID(*pointer_.hovered(), pointer_.hoveredHint()))
        updateHover(QPoint(-1, -1));
}

std::optional<int> OverlayListView::hoveredGlobalIndex() const
{
    if (!pointer_.hovered() || !model_)
        return std::nullopt;
    // Looked up at each call, because the row may have moved since it was hovered; the stored
    // index is only a hint.
    const std::optional<int> row = model_->rowForID(*pointer_.hovered(), pointer_.hoveredHint());
    if (!row)
        return std::nullopt;
    return model_->globalIndex(*row);
}

bool OverlayListView::viewportEvent(QEvent* event)
{
    // The point (-1, -1) lies outside the viewport, so updateHover() takes it as no row.
    if (event->type() == QEvent::HoverLeave || event->type() == QEvent::Leave)
        updateHover(QPoint(-1, -1));
    return QAbstractItemView::viewportEvent(event);
}

void OverlayListView::leaveEvent(QEvent* event)
{
    updateHover(QPoint(-1, -1));
    QAbstractItemView::leaveEvent(event);
}

void OverlayListView::mouseMoveEvent(QMouseEvent* event)
{
    updateHover(event->position().toPoint());
}

void OverlayListView::mousePressEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    // Hover is brought up to date first because the right-button branch reads its row from it.
    updateHover(pos);
    if (!model_)
        return;
    if (event->button() == Qt::RightButton) {
        pointer_.pressOther();
        const std::optional<int> index = hoveredGlobalIndex();
        if (index)
            Q_EMIT rowRightPressed(*index, model_->itemAt(model_->rowForGlobalIndex(*index)));
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    const std::optional<int> row = itemRowAtY(pos.y());
    if (!row) {
        // A press off the rows is recorded too, so that it replaces an earlier press.
        pointer_.pressLeft(std::nullopt, false);
        return;
    }
    // The delegate sees the press first; its answer is kept with the row's id so the release can
    // tell a control's click from a tap.
    const bool byControl =
        itemDelegate()->editorEvent(event, model_, rowOption(*row, rowRect(*row)), model_->index(*row));
    pointer_.pressLeft(model_->rowID(*row), byControl);
}

void OverlayListView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Two quick clicks are two taps; the overlay tells a double click from them itself.
    mousePressEvent(event);
}

void OverlayListView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !model_)
        return;
    const std::optional<int> row = itemRowAtY(event->position().toPoint().y());
    using Release = OverlayListPointer::Release;
    // The code below reads *row unchecked, so a release away from any item row has to come back as
    // nothing.
    const Release release = pointer_.release(row ? std::optional(model_->rowID(*row)) : std::nullopt);
    if (release == Release::nothing)
        return;
    // The row's control has the release; a tap that lands on a control is that control's too.
    if (itemDelegate()->editorEvent(event, model_, rowOption(*row, rowRect(*row)), model_->index(*row))
        || release == Release::control)
        return;
    // The modifiers are those held at the release, not at the press.
    Q_EMIT rowTapped(model_->globalIndex(*row), model_->itemAt(*row), event->modifiers());
}

void OverlayListView::contextMenuEvent(QContextMenuEvent* event)
{
    // Menu requests from the keyboard are ignored, since the row is found through the pointer.
    if (event->reason() != QContextMenuEvent::Mouse || !model_)
        return;
    // The menu belongs to the row the right press selected: the hovered row, by its id now.
    const std::optional<int> index = hoveredGlobalIndex();
    if (!index)
        return;
    event->accept();
    Q_EMIT contextMenuRequested(*index, model_->itemAt(model_->rowForGlobalIndex(*index)), event->globalPos());
}
