/*
 * Shows the paste queue as a small panel: a header with position, next item and control buttons,
 * and below it, when expanded, the pending entries. The queue holds the state. Buttons call into
 * it, its changed signal runs refresh(), and refresh() rewrites the header and has the rows
 * rebuilt if the list is open. Size changes are announced by a signal sent after the update, for
 * the enclosing panel to act on. Pressing the header asks for keyboard mode through hooks that
 * must be set first.
 */
#include "Marbletab/Views/PasteQueue/PasteQueueHUD.h"

#include "Chordwell/KeyCodes.h"
#include "Chordwell/KeyText.h"
#include "Marbletab/Services/PasteQueueManager.h"
#include "Marbletab/Themes/SymbolImage.h"
#include "Marbletab/Views/Common/ElidedLabel.h"
#include "Marbletab/Views/Common/ThemedContainer.h"
#include "Marbletab/Views/PasteQueue/PasteQueueRowView.h"
#include "Platform/IconTheme.h"

#include <QApplication>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QFont captionFont(int pixelSize, bool bold = false)
{
    QFont font = QApplication::font();
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

// The chip look of the two toggles: an 18×15 symbol padded 5 (28×25), white on the accent
// when on, primary on faint secondary when off; the chip is the hit area.
class HUDToggleChrome : public QToolButton {
public:
    HUDToggleChrome(QString symbol, QWidget* parent)
        : QToolButton(parent)
        , symbol_(std::move(symbol))
    {
        setFixedSize(28, 25);
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::ArrowCursor);
    }
    void setOn(bool on)
    {
        // Kept apart from the button's own checked state: refresh() sets it from the queue, so a
        // click alone does not flip the look.
        isOn_ = on;
        update();
    }
    bool isOn() const { return isOn_; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const Theme& theme = ThemedContainer::theme(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill = isOn_ ? theme.accent.resolved() : theme.textSecondary.resolved();
        if (!isOn_)
            fill.setAlphaF(0.18);
        QPainterPath chip;
        chip.addRoundedRect(QRectF(rect()), 5, 5);
        painter.fillPath(chip, fill);
        const QColor ink = isOn_ ? QColor(Qt::white) : theme.textPrimary.resolved();
        const QIcon icon = SymbolImage::tintedIcon(symbol_, QSize(18, 18), ink);
        icon.paint(&painter, QRect(5, 5, 18, 15));
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        QPainterPath chip;
        chip.addRoundedRect(QRectF(rect()), 5, 5);
        // A press in a corner outside the rounded chip never reaches QToolButton, so it does not
        // arm the button and no click follows.
        if (chip.contains(event->position()))
            QToolButton::mousePressEvent(event);
    }

private:
    QString symbol_;
    bool isOn_ = false;
};

QToolButton* symbolButton(const QString& symbol, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setIcon(platform::IconTheme::icon(symbol));
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setIconSize(QSize(14, 14));
    button->setFixedSize(16, 18); // a bare symbol, as wide as its icon
    return button;
}

void setDimmed(QWidget* widget, bool dimmed)
{
    // A widget holds one graphics effect and owns it, so the effect is made on the first call and
    // only its opacity changes afterwards.
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(widget->graphicsEffect());
    if (!effect) {
        effect = new QGraphicsOpacityEffect(widget);
        widget->setGraphicsEffect(effect);
    }
    effect->setOpacity(dimmed ? 0.4 : 1.0);
    // A dimmed button would do nothing: it takes no clicks either.
    widget->setEnabled(!dimmed);
}

} // namespace

QString PasteQueueHUD::bannerText(AutoPasteService::Refusal refusal)
{
    using R = AutoPasteService::Refusal;
    // Three refusals have their own wording; the rest share the general text below. They are
    // listed rather than caught by a default so that a compiler can warn when a new value is not
    // handled.
    switch (refusal) {
    case R::wouldPasteIntoSelf: return QStringLiteral("Can’t paste into Tovan. Click your target app, then ▶.");
    case R::staleSource: return QStringLiteral("Original moved or deleted — skipped");
    case R::sourceVolumeOffline: return QStringLiteral("Drive not connected — skipped");
    case R::axNotTrusted:
    case R::secureInputEnabled:
    case R::frontmostIsSensitiveSystemApp:
    case R::noFrontmostApp:
    case R::targetChanged:
    case R::eventCreationFailed: break;
    }
    return QStringLiteral("Paste blocked. Click your target app, then ▶.");
}

// lastExpanded_ and lastRefusal_ start from the queue's present state, so the refresh() at the end
// of the constructor finds no difference and sends no size request.
PasteQueueHUD::PasteQueueHUD(PasteQueueManager& queue, QWidget* parent)
    : QWidget(parent)
    , queue_(queue)
    , lastExpanded_(queue.isExpanded())
    , lastRefusal_(queue.lastRefusal())
{
    setAttribute(Qt::WA_TranslucentBackground);
    auto* card = new QVBoxLayout(this);
    card->setSpacing(0);
    card->setContentsMargins(0, 0, 0, 0);
    // Ties the widget's size to the layout's size hint. The widths set in refresh() and the list
    // height set in fitList() thereby decide how large the HUD is.
    card->setSizeConstraint(QLayout::SetFixedSize);

    header_ = new QWidget(this);
    // Lets eventFilter() see presses that reach the header, including those its plain labels pass
    // up to their parent; a press that a button accepts stops there.
    header_->installEventFilter(this);
    auto* headerLayout = new QVBoxLayout(header_);
    headerLayout->setSpacing(6);
    headerLayout->setContentsMargins(12, 8, 12, 8);

    auto* controls = new QHBoxLayout;
    controls->setSpacing(10);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    titleLabel_ = new QLabel(header_);
    titleLabel_->setFont(captionFont(11, true));
    subtitleLabel_ = new ElidedLabel(header_);
    subtitleLabel_->setFont(captionFont(10));
    titles->addWidget(titleLabel_);
    titles->addWidget(subtitleLabel_);
    controls->addLayout(titles, 1);
    controls->addSpacing(8);

    expandButton_ = symbolButton(QStringLiteral("chevron.down"), header_);
    playButton_ = symbolButton(QStringLiteral("play.fill"), header_);
    playButton_->setToolTip(tr("Paste next (%1)").arg(chordwell::keyText(chordwell::Key::space)));
    playButton_->setAccessibleName(tr("Paste next"));
    skipButton_ = symbolButton(QStringLiteral("forward.end.fill"), header_);
    skipButton_->setToolTip(tr("Skip (%1)").arg(chordwell::keyText(chordwell::Key::s)));
    skipButton_->setAccessibleName(tr("Skip"));
    reverseButton_ = new HUDToggleChrome(QStringLiteral("arrow.up.arrow.down"), header_);
    reverseButton_->setAccessibleName(tr("Reverse order"));
    sendButton_ = new HUDToggleChrome(QStringLiteral("return"), header_);
    sendButton_->setAccessibleName(tr("Send after each"));
    stopButton_ = symbolButton(QStringLiteral("xmark"), header_);
    stopButton_->setToolTip(tr("Stop (%1)").arg(chordwell::keyText(chordwell::Key::escape)));
    stopButton_->setAccessibleName(tr("Stop"));
    for (QToolButton* button : {expandButton_, playButton_, skipButton_, reverseButton_, sendButton_, stopButton_})
        controls->addWidget(button);
    headerLayout->addLayout(controls);

    bannerLabel_ = new QLabel(header_);
    bannerLabel_->setFont(captionFont(10));
    bannerLabel_->setWordWrap(true);
    bannerLabel_->setTextFormat(Qt::PlainText);
    bannerLabel_->hide();
    headerLayout->addWidget(bannerLabel_);
    card->addWidget(header_);

    listBlock_ = new QWidget(this);
    auto* listBlockLayout = new QVBoxLayout(listBlock_);
    listBlockLayout->setSpacing(0);
    listBlockLayout->setContentsMargins(0, 0, 0, 0);
    auto* divider = new QFrame(listBlock_);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    divider->setFixedHeight(1);
    divider_ = divider;
    listBlockLayout->addWidget(divider_);
    scrollArea_ = new QScrollArea(listBlock_);
    scrollArea_->setFrameShape(QFrame::NoFrame);
    scrollArea_->setWidgetResizable(true);
    scrollArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollArea_->setMaximumHeight(kListMaxHeight);
    scrollArea_->viewport()->setAutoFillBackground(false);
    // Created without a parent because setWidget() below hands it to the scroll area, which then
    // owns it.
    listContent_ = new QWidget;
    listLayout_ = new QVBoxLayout(listContent_);
    listLayout_->setSpacing(2);
    listLayout_->setContentsMargins(0, 6, 0, 6);
    // Takes up spare height so the rows stay together at the top. It must remain the last item, as
    // rebuildRows() inserts new rows just before it.
    listLayout_->addStretch(1);
    scrollArea_->setWidget(listContent_);
    // After setWidget(), which turns it on: the list shows the card's own fill, not the palette's.
    listContent_->setAutoFillBackground(false);
    listBlockLayout->addWidget(scrollArea_);
    card->addWidget(listBlock_);

    // The handlers only tell the queue what to do, and the toggles negate the queue's value rather
    // than the button's. What is displayed follows when the queue emits changed.
    connect(expandButton_, &QToolButton::clicked, this, [this] { queue_.setExpanded(!queue_.isExpanded()); });
    connect(playButton_, &QToolButton::clicked, this, [this] { queue_.emitNext(); });
    connect(skipButton_, &QToolButton::clicked, this, [this] { queue_.skipCurrent(); });
    connect(reverseButton_, &QToolButton::clicked, this, [this] { queue_.setReversed(!queue_.isReversed()); });
    connect(sendButton_, &QToolButton::clicked, this, [this] { queue_.setSendAfterEach(!queue_.sendAfterEach()); });
    connect(stopButton_, &QToolButton::clicked, this, [this] { queue_.stop(); });
    connect(&queue_, &PasteQueueManager::changed, this, &PasteQueueHUD::refresh);
    applyTheme();
    refresh();
}

bool PasteQueueHUD::event(QEvent* event)
{
    // The theme event is still passed on to QWidget after the colours are updated.
    if (event->type() == ThemedContainer::themeChangeEvent())
        applyTheme();
    return QWidget::event(event);
}

// Sets only the colours that live in palettes. The background, ring and toggle chips look the
// theme up each time they paint. WindowText serves the divider too, since a plain frame line is
// drawn in that role.
void PasteQueueHUD::applyTheme()
{
    const Theme& theme = ThemedContainer::theme(this);
    const auto paint = [](QWidget* widget, const QColor& color) {
        QPalette palette = widget->palette();
        palette.setColor(QPalette::WindowText, color);
        widget->setPalette(palette);
    };
    paint(subtitleLabel_, theme.textSecondary.resolved());
    paint(bannerLabel_, theme.warning.resolved());
    paint(divider_, theme.hairline.resolved());
}

void PasteQueueHUD::refresh()
{
    const int count = static_cast<int>(queue_.entries().size());
    // The cursor counts from 0 and the title from 1: cursor 0 of 3 shows 1/3. Once the cursor has
    // passed the last entry, min(4, 3) keeps it at 3/3, and an empty queue shows 0/0.
    const int shown = std::min(queue_.cursor() + 1, count);
    titleLabel_->setText(tr("Paste Queue %1/%2").arg(shown).arg(count));
    subtitleLabel_->setFullText(queue_.nextPreview().value_or(tr("Done")));

    const bool expanded = queue_.isExpanded();
    expandButton_->setIcon(platform::IconTheme::icon(expanded ? QStringLiteral("chevron.up") : QStringLiteral("chevron.down")));
    expandButton_->setToolTip(expanded ? tr("Hide queue") : tr("Show queue"));
    expandButton_->setAccessibleName(expandButton_->toolTip());
    const bool done = queue_.cursor() >= count;
    // Past the last entry there is nothing to paste or skip, so both dim. Before that they follow
    // different states: Play waits while the queue is busy, Skip only while it is emitting.
    setDimmed(playButton_, done || queue_.isBusy());
    setDimmed(skipButton_, done || queue_.isEmitting());
    // The cast is unchecked and relies on the constructor having made this button and sendButton_
    // as HUDToggleChrome.
    static_cast<HUDToggleChrome*>(reverseButton_)->setOn(queue_.isReversed());
    reverseButton_->setToolTip(queue_.isReversed() ? tr("Reverse order (R): ON") : tr("Reverse order (R)"));
    static_cast<HUDToggleChrome*>(sendButton_)->setOn(queue_.sendAfterEach());
    sendButton_->setToolTip(queue_.sendAfterEach() ? tr("Send after each (E): ON") : tr("Send after each (E)"));

    const std::optional<AutoPasteService::Refusal> refusal = queue_.lastRefusal();
    bannerLabel_->setVisible(refusal.has_value());
    if (refusal)
        bannerLabel_->setText(bannerText(*refusal));

    // Header and list get the same fixed width, so the card changes width as a whole when the list
    // opens or closes.
    const int width = expanded ? kExpandedWidth : kCollapsedWidth;
    header_->setFixedWidth(width);
    listBlock_->setFixedWidth(width);
    listBlock_->setVisible(expanded);
    // While collapsed the rows are left as they were; the refresh that opens the list brings them
    // up to date.
    if (expanded)
        rebuildRows();
    update();

    // Ordinary changes, such as the cursor moving on, send no size request. A switch from one
    // refusal to another does, because the wrapped banner text can need a different height.
    if (expanded != lastExpanded_ || refusal != lastRefusal_) {
        lastExpanded_ = expanded;
        lastRefusal_ = refusal;
        // After this update, so the panel measures the new layout.
        QMetaObject::invokeMethod(this, [this] { Q_EMIT marbletabApplyPasteQueueSize(); }, Qt::QueuedConnection);
    }
}

void PasteQueueHUD::rebuildRows()
{
    const QList<QueueEntry> pending = queue_.pending();
    QList<QUuid> ids;
    for (const QueueEntry& entry : pending)
        ids.append(entry.id);
    // The same ids in the same order mean the rows already match, so a change elsewhere in the
    // queue costs no row work.
    if (ids == shownPending_ && rows_.size() == pending.size())
        return;
    shownPending_ = ids;
    // Reuse rows in place; a row given another entry resolves its meta line again.
    for (qsizetype i = 0; i < pending.size(); ++i) {
        // Rows are matched by position, not by id: with 3 rows and 5 pending entries, the first
        // three are given new entries and two rows are created. The number passed along starts at
        // 1.
        if (i < rows_.size()) {
            rows_[i]->setEntry(pending[i], static_cast<int>(i + 1));
        } else {
            auto* row = new PasteQueueRowView(queue_, pending[i], static_cast<int>(i + 1), listContent_);
            // The stretch is the last item, so count() - 1 is the place just before it: with two
            // rows the count is 3 and the new row goes in at 2.
            listLayout_->insertWidget(listLayout_->count() - 1, row);
            row->show();
            // A meta line that resolves later can alter the row's height, so the list is fitted
            // again.
            connect(row, &PasteQueueRowView::metaResolved, this, &PasteQueueHUD::fitList);
            rows_.append(row);
        }
    }
    // Surplus rows go from the end. Deleting a widget also takes it out of its layout.
    while (rows_.size() > pending.size())
        delete rows_.takeLast();
    fitList();
}

void PasteQueueHUD::fitList()
{
    // Applies pending layout changes first, so the size hint below counts rows just added or
    // removed. The list is as high as its content up to kListMaxHeight; beyond that it scrolls.
    listLayout_->activate();
    scrollArea_->setFixedHeight(std::min(listLayout_->sizeHint().height(), kListMaxHeight));
}

bool PasteQueueHUD::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == header_ && event->type() == QEvent::MouseButtonPress) {
        headerTapped();
        // The press is used up here and does not travel on to the header or its parents.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void PasteQueueHUD::headerTapped()
{
    // Both hooks are tested before either is called, so a HUD whose hooks are not yet set ignores
    // the tap. A hidden panel or an inactive queue ignores it as well.
    if (!hooks_.panelIsVisible || !hooks_.engageKeyboardMode)
        return;
    if (!hooks_.panelIsVisible() || !queue_.isActive())
        return;
    hooks_.engageKeyboardMode();
}

void PasteQueueHUD::paintEvent(QPaintEvent*)
{
    const Theme& theme = ThemedContainer::theme(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A glass theme takes its solid surface colour here.
    painter.fillRect(rect(), theme.isGlass ? theme.solidSurface.resolved() : theme.surface.resolved());
    if (queue_.keyboardModeActive()) {
        QColor glow = theme.accent.resolved();
        glow.setAlphaF(0.6);
        const QRectF ring = QRectF(rect()).adjusted(1, 1, -1, -1);
        // The halo goes from wide and faint to narrow and strong: spreads 5, 3 and 1 give pens 7,
        // 5 and 3 wide with alphas 0.06, 0.18 and 0.30. Each pass is inset by half its spread.
        for (int spread = 5; spread >= 1; spread -= 2) {
            QColor halo = glow;
            halo.setAlphaF(0.6 * (6 - spread) / 10.0);
            painter.setPen(QPen(halo, 2 + spread));
            painter.drawRoundedRect(ring.adjusted(spread / 2.0, spread / 2.0, -spread / 2.0, -spread / 2.0), 8, 8);
        }
        // The ring lies 1 inside the edge and the pen is 2 wide, so the line covers the outermost
        // 2 without being clipped. It comes last, to stay sharp on top of the halo.
        painter.setPen(QPen(theme.accent.resolved(), 2));
        painter.drawRoundedRect(ring, 8, 8);
    }
}
