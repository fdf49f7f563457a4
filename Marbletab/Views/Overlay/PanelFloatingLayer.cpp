/*
 * Covers the panel with one widget that holds the floating children and follows the panel through
 * an event filter. The controller decides which card is wanted: its changed signal runs
 * rebuildCard, which replaces the content, has layoutChildren size it and queues focusCard. A
 * chosen picker row goes the other way, out as a signal and into the controller as a close, which
 * comes back as another rebuild. shownCard_ records what was last built, and so tells a new card
 * from a repeated request or a close.
 */
#include "Marbletab/Views/Overlay/PanelFloatingLayer.h"

#include "Marbletab/Views/Overlay/CountDetailCard.h"
#include "Marbletab/Views/Overlay/FloatingCard.h"
#include "Marbletab/Views/Overlay/PanelPickerView.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
// Space kept free between a wrapped toast and the panel's sides.
constexpr int kToastSideInset = 8;

// The black veil between the panel's content and a modal card; clicks pass to the layer.
class DimView : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // The alpha is 0.15 * 255 = 38.25, cut to 38.
        painter.fillRect(rect(), QColor(0, 0, 0, int(0.15 * 255)));
    }
};

// No widget counts as 0, so a card without a footer needs no case of its own in the layout. A
// widget whose height depends on its width is measured at the width it will get.
int heightAtWidth(QWidget* widget, int width)
{
    if (!widget)
        return 0;
    return widget->hasHeightForWidth() ? widget->heightForWidth(width) : widget->sizeHint().height();
}

QScrollArea* scrollArea(QWidget* content, QWidget* parent)
{
    auto* area = new QScrollArea(parent);
    area->setFrameShape(QFrame::NoFrame);
    // The card's controls take the keyboard, not the areas that scroll them.
    area->setFocusPolicy(Qt::NoFocus);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area->setWidgetResizable(true);
    area->setAutoFillBackground(false);
    area->viewport()->setAutoFillBackground(false);
    // The area owns the content from here on and deletes it with itself.
    area->setWidget(content);
    return area;
}

// Stands in for the split-into-queue card until the real one is handed in with
// setSplitCardFactory: it names the card and can be cancelled.
QWidget* placeholderSplitCard(const PanelFloatingLayer::ItemPtr&, std::function<void()> dismiss)
{
    auto* card = new QWidget;
    auto* stack = new QVBoxLayout(card);
    stack->setContentsMargins(12, 12, 12, 12);
    stack->addWidget(new QLabel(QObject::tr("Split into Queue"), card));
    auto* cancel = new QPushButton(QObject::tr("Cancel"), card);
    QObject::connect(cancel, &QPushButton::clicked, card, [dismiss] { dismiss(); });
    stack->addWidget(cancel, 0, Qt::AlignRight);
    return card;
}

} // namespace

PanelFloatingLayer::PanelFloatingLayer(PanelModalController& controller, QWidget* panel)
    : QWidget(panel)
    , controller_(controller)
    , panel_(panel)
    , countCard_(new CountDetailCard(this))
    , dim_(new DimView(this))
    , card_(new FloatingCard(this))
    , splitCardFactory_(placeholderSplitCard)
{
    countCard_->hide();
    dim_->setAttribute(Qt::WA_TransparentForMouseEvents);
    dim_->hide();
    card_->hide();
    // With no card up, clicks have to reach the panel underneath; rebuildCard switches this off
    // while a card is open.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    panel_->installEventFilter(this);
    setGeometry(panel_->rect());
    raise();
    connect(&controller_, &PanelModalController::changed, this, &PanelFloatingLayer::rebuildCard);
}

void PanelFloatingLayer::setCountCardShown(bool shown)
{
    // Visibility comes first, because layoutChildren passes over a hidden count card.
    countCard_->setVisible(shown);
    layoutChildren();
}

// A replaced toast is hidden, not deleted; deleting it is left to whoever made it. toast_ clears
// itself when its widget is deleted elsewhere, as OverlayToast does before each call, so handing
// in null after that returns at once.
void PanelFloatingLayer::setToast(QWidget* toast)
{
    if (toast_ == toast)
        return;
    if (toast_)
        toast_->hide();
    toast_ = toast;
    if (toast_) {
        toast_->setParent(this);
        toast_->setAttribute(Qt::WA_TransparentForMouseEvents);
        toast_->show();
        // Beneath the dim, like the count card.
        toast_->stackUnder(dim_);
    }
    layoutChildren();
}

void PanelFloatingLayer::setPickerModels(const PanelPickerModel& groups, const PanelPickerModel& lists)
{
    groups_ = groups;
    lists_ = lists;
    const auto card = controller_.card();
    if (card == PanelModalController::Card::groupsPicker || card == PanelModalController::Card::listsPicker) {
        // Without this, rebuildCard would take the picker for one already built and keep the old
        // rows.
        shownCard_ = PanelModalController::Card::none;
        rebuildCard();
    }
}

void PanelFloatingLayer::setSplitCardFactory(SplitCardFactory factory)
{
    // An empty factory brings the placeholder back, so rebuildCard can call the factory without a
    // check.
    splitCardFactory_ = factory ? std::move(factory) : placeholderSplitCard;
}

void PanelFloatingLayer::rebuildCard()
{
    using Card = PanelModalController::Card;
    const Card card = controller_.card();
    const bool open = card != Card::none;
    setAttribute(Qt::WA_TransparentForMouseEvents, !open);
    dim_->setVisible(open);
    card_->setVisible(open);
    if (!open) {
        const bool wasOpen = shownCard_ != Card::none;
        shownCard_ = Card::none;
        card_->setContent(nullptr);
        // These are plain pointers into the content just given up; layoutChildren tests
        // bodyScroll_ before it uses any of them.
        body_ = footer_ = nullptr;
        bodyScroll_ = cardScroll_ = nullptr;
        // A change that finds no card built must not move the keyboard.
        if (wasOpen)
            returnFocus();
        return;
    }
    // The controller also signals when a request hidden behind the shown card changes, such as a
    // lists picker requested under the groups picker; the same picker is then left alone. The
    // split card is rebuilt each time, since its item may be another one.
    if (card == shownCard_ && card != Card::splitIntoQueue)
        return;
    if (shownCard_ == Card::none)
        focusBeforeCard_ = panel_->window()->focusWidget();
    shownCard_ = card;

    auto* inner = new QWidget;
    auto* stack = new QVBoxLayout(inner);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    if (card == Card::splitIntoQueue) {
        // The factory's widget is the whole body here; a split card has no separate footer to keep
        // in place.
        body_ = splitCardFactory_(controller_.splitItem(), [this] { controller_.closeSplitCard(); });
        footer_ = nullptr;
    } else {
        const PanelPickerModel& model = card == Card::groupsPicker ? groups_ : lists_;
        // The picker is two views of one model, so that its rows can scroll while the footer stays
        // put.
        auto* body = new PanelPickerView(model, PanelPickerView::Part::body);
        auto* footer = new PanelPickerView(model, PanelPickerView::Part::footer);
        connect(body, &PanelPickerView::rowChosen, this, &PanelFloatingLayer::chosen);
        connect(footer, &PanelPickerView::rowChosen, this, &PanelFloatingLayer::chosen);
        body_ = body;
        footer_ = footer;
    }
    bodyScroll_ = scrollArea(body_, inner);
    stack->addWidget(bodyScroll_);
    if (footer_)
        stack->addWidget(footer_);
    // Two nested areas serve the two scrolling forms: the inner one scrolls the body alone, this
    // outer one the body and footer together. layoutChildren picks which of them may show a bar.
    cardScroll_ = scrollArea(inner, nullptr);
    card_->setContent(cardScroll_);
    card_->raise();
    layoutChildren();
    // Once the new content is shown (on the next turn), so that it can take the keyboard.
    QMetaObject::invokeMethod(this, &PanelFloatingLayer::focusCard, Qt::QueuedConnection);
}

void PanelFloatingLayer::focusCard()
{
    // The call was queued, so the card may have closed since; the list is then empty and the focus
    // stays where returnFocus put it.
    const QList<QWidget*> controls = card_->isVisible() ? card_->focusableControls() : QList<QWidget*>();
    if (!controls.isEmpty())
        controls.first()->setFocus(Qt::OtherFocusReason);
}

void PanelFloatingLayer::returnFocus()
{
    // The remembered control may have been deleted, which clears the pointer, or hidden; the panel
    // takes the keyboard instead.
    if (focusBeforeCard_ && focusBeforeCard_->isVisible())
        focusBeforeCard_->setFocus(Qt::OtherFocusReason);
    else
        panel_->setFocus(Qt::OtherFocusReason);
    focusBeforeCard_.clear();
}

void PanelFloatingLayer::chosen(const PanelPickerModel::Row& row)
{
    using Action = PanelPickerModel::Row::Action;
    switch (row.action) {
    case Action::showGroup:
        // The choice is announced while the picker is still requested; the commit then closes it
        // and asks for a refit.
        Q_EMIT groupChosen(row.group);
        controller_.commitGroupsPicker();
        break;
    case Action::showSmartList:
        Q_EMIT smartListChosen(row.list);
        controller_.commitListsPicker();
        break;
    case Action::manageGroups:
        // The picker's request is withdrawn before management is asked for, so the card's closing
        // does not take the focus back from what the host opens.
        controller_.closeGroupsPicker();
        Q_EMIT groupManagementRequested();
        break;
    case Action::manageSmartLists:
        controller_.closeListsPicker();
        Q_EMIT smartListManagementRequested();
        break;
    case Action::none: break;
    }
}

void PanelFloatingLayer::layoutChildren()
{
    const QRect area = rect();
    dim_->setGeometry(area);

    if (countCard_->isVisible()) {
        const QRect frame = area.adjusted(10, 8, -10, -30);
        // The height limit has to be set before the size hint is read.
        countCard_->setAvailableHeight(frame.height());
        const QSize size = countCard_->sizeHint();
        // QRect::bottom() is one less than the edge, hence the + 1. In a panel 400 high the frame
        // runs from 8 to 370, so a card 100 high starts at 270.
        countCard_->setGeometry(frame.left(), frame.bottom() + 1 - size.height(), size.width(), size.height());
    }
    if (toast_) {
        // A long text (a whole path) wraps rather than running past the panel's edges.
        toast_->setMaximumWidth(qMax(0, area.width() - 2 * kToastSideInset));
        const QSize size = toast_->sizeHint();
        toast_->setGeometry(area.center().x() - size.width() / 2, area.bottom() + 1 - size.height(), size.width(),
                            size.height());
    }
    if (!card_->isVisible() || !bodyScroll_)
        return;

    const bool isSplit = shownCard_ == PanelModalController::Card::splitIntoQueue;
    const int width = isSplit ? kSplitCardWidth : kPickerWidth;
    const PanelModalCardLayout::Margins margins = PanelModalCardLayout::margins(area.height());
    const int available = qMax(0, area.height() - margins.top - margins.bottom);
    // Both heights are taken at the card's final width, since wrapped text grows taller as the
    // width shrinks.
    const int bodyHeight = heightAtWidth(body_, width);
    const int footerHeight = heightAtWidth(footer_, width);
    form_ = PanelModalCardLayout::form(bodyHeight, footerHeight, available);
    // Only what the form scrolls shows a bar: in the themed appearances a body sized to fit kept
    // an empty one (range 0) from its scroll area's first layout.
    bodyScroll_->setVerticalScrollBarPolicy(form_ == PanelModalCardLayout::Form::scrollingBody ? Qt::ScrollBarAsNeeded
                                                                                              : Qt::ScrollBarAlwaysOff);
    cardScroll_->setVerticalScrollBarPolicy(form_ == PanelModalCardLayout::Form::scrollingCard ? Qt::ScrollBarAsNeeded
                                                                                              : Qt::ScrollBarAlwaysOff);
    int cardHeight = 0;
    switch (form_) {
    case PanelModalCardLayout::Form::natural:
        bodyScroll_->setFixedHeight(bodyHeight);
        cardHeight = bodyHeight + footerHeight;
        break;
    case PanelModalCardLayout::Form::scrollingBody: {
        // In a panel 300 high the margins of 44 and 40 leave 216. A body of 260 with a footer of
        // 60 does not fit, so the body is cut to 156 and the card fills the 216.
        const int scrolling = qMax(PanelModalCardLayout::kMinimumScrollHeight, available - footerHeight);
        bodyScroll_->setFixedHeight(scrolling);
        cardHeight = scrolling + footerHeight;
        break;
    }
    case PanelModalCardLayout::Form::scrollingCard:
        // The body keeps its full height inside the outer area, and the card is held to the room
        // there is.
        bodyScroll_->setFixedHeight(bodyHeight);
        cardHeight = available;
        break;
    }
    const int frameWidth = area.width() - margins.leading - margins.trailing;
    // Centred between the side margins: in a panel 400 wide, a picker of 230 starts at 12 + (376 -
    // 230) / 2 = 85.
    const int x = margins.leading + (frameWidth - width) / 2;
    // Pickers hang from the top margin, while the split card is centred in the available height.
    const int y = isSplit ? margins.top + (available - cardHeight) / 2 : margins.top;
    card_->setGeometry(x, y, width, cardHeight);
}

bool PanelFloatingLayer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == panel_ && event->type() == QEvent::ChildAdded)
        raise(); // above whatever the panel gains later
    if (watched == panel_ && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest)) {
        setGeometry(panel_->rect());
        raise();
        // Called directly because a layout request can arrive with the panel's size unchanged,
        // when setGeometry alone would lay out nothing.
        layoutChildren();
    }
    return QWidget::eventFilter(watched, event);
}

void PanelFloatingLayer::mousePressEvent(QMouseEvent* event)
{
    // Anywhere but the card: the dim.
    event->accept();
    controller_.dismiss();
}
