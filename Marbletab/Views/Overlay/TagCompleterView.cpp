/*
 * Draws the tag suggestions as rows on a shadowed card and reports which row the pointer is on or
 * clicks. The owner pushes tags and highlight in through setEntries(); hovering and clicking only
 * emit signals, so the highlight moves when the owner answers with another setEntries(). Painting
 * and hit testing both go through rowRect(), which keeps what is drawn and what is clickable in
 * step.
 */
#include "Marbletab/Views/Overlay/TagCompleterView.h"

#include "Marbletab/Views/Common/ThemedContainer.h"

#include <QMouseEvent>
#include <QPainter>

namespace {
constexpr int kPadding = 4;
constexpr int kRowHorizontalPadding = 8;
constexpr int kRowVerticalPadding = 4;
constexpr int kHashSpacing = 4;
constexpr qreal kCardRadius = 8;
constexpr qreal kRowRadius = 4;
constexpr int kShadowBlur = 8;
constexpr int kShadowOffset = 4;
} // namespace

TagCompleterView::TagCompleterView(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    // Without tracking, move events arrive only while a button is held, and hovering would not be
    // reported.
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(QStringLiteral("Tag suggestions"));
}

void TagCompleterView::setEntries(const QStringList& tags, int selection)
{
    if (tags == tags_ && selection == selection_)
        return;
    const bool resized = tags.size() != tags_.size();
    tags_ = tags;
    selection_ = selection;
    // The size hint depends on the number of rows and not on their text, so the layout is told
    // only when that number changes.
    if (resized)
        updateGeometry();
    update();
}

QFont TagCompleterView::rowFont() const
{
    QFont font = this->font();
    font.setPixelSize(12);
    return font;
}

int TagCompleterView::rowHeight() const
{
    return QFontMetrics(rowFont()).height() + 2 * kRowVerticalPadding;
}

QSize TagCompleterView::sizeHint() const
{
    // With 3 rows of height 23 the card is 2 * 4 + 3 * 23 = 77 high, and the shadow margins add 4
    // + 12 for a total of 93.
    const int card = 2 * kPadding + int(tags_.size()) * rowHeight();
    return {200, card + kShadowMargins.top() + kShadowMargins.bottom()};
}

QRect TagCompleterView::cardRect() const
{
    return rect().marginsRemoved(kShadowMargins);
}

QRect TagCompleterView::rowRect(int row) const
{
    const QRect card = cardRect().adjusted(kPadding, kPadding, -kPadding, -kPadding);
    return {card.left(), card.top() + row * rowHeight(), card.width(), rowHeight()};
}

int TagCompleterView::rowAt(const QPoint& point) const
{
    // A point on the card's padding or in the shadow margin belongs to no row and gives -1.
    for (int row = 0; row < tags_.size(); ++row)
        if (rowRect(row).contains(point))
            return row;
    return -1;
}

void TagCompleterView::paintEvent(QPaintEvent*)
{
    const Theme& theme = ThemedContainer::theme(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(cardRect()).adjusted(0.5, 0.5, -0.5, -0.5);

    // The shadow: black at 0.18, 4 below, fading out over 8.
    painter.setPen(Qt::NoPen);
    // Four stacked layers with i = 8, 6, 4, 2 reach 4, 3, 2 and 1 beyond the card, with alphas 0,
    // 5, 11 and 17. They overlap, so the shadow darkens towards the card.
    for (int i = kShadowBlur; i > 0; i -= 2) {
        painter.setBrush(QColor(0, 0, 0, int(255 * 0.18 * (1.0 - qreal(i) / kShadowBlur) / 2)));
        const qreal grow = i / 2.0;
        painter.drawRoundedRect(card.translated(0, kShadowOffset).adjusted(-grow, -grow, grow, grow),
                                kCardRadius + grow, kCardRadius + grow);
    }
    // A glass theme's control colour is translucent: the rows underneath must not show through.
    painter.setBrush(theme.solidSurface.resolved());
    painter.drawRoundedRect(card, kCardRadius, kCardRadius);
    painter.setBrush(theme.control.resolved());
    painter.setPen(QPen(theme.hairline.resolved(), 1));
    painter.drawRoundedRect(card, kCardRadius, kCardRadius);

    painter.setFont(rowFont());
    const QFontMetrics metrics(rowFont());
    const QString hash = QStringLiteral("#");
    for (int row = 0; row < tags_.size(); ++row) {
        const QRect r = rowRect(row);
        if (row == selection_) {
            QColor tint = theme.accent.resolved();
            tint.setAlphaF(theme.isGlass ? 0.22 : 0.16);
            painter.setPen(Qt::NoPen);
            painter.setBrush(tint);
            painter.drawRoundedRect(r, kRowRadius, kRowRadius);
        }
        const QRect text = r.adjusted(kRowHorizontalPadding, 0, -kRowHorizontalPadding, 0);
        painter.setPen(theme.accent.resolved());
        painter.drawText(text, Qt::AlignVCenter | Qt::AlignLeft, hash);
        const int tagLeft = text.left() + metrics.horizontalAdvance(hash) + kHashSpacing;
        painter.setPen(theme.textPrimary.resolved());
        // The tag gets what is left of the row after the hash and its gap; a longer one is cut at
        // its tail.
        const QRect tagRect(tagLeft, text.top(), text.right() - tagLeft, text.height());
        painter.drawText(tagRect, Qt::AlignVCenter | Qt::AlignLeft,
                         metrics.elidedText(tags_[row], Qt::ElideRight, tagRect.width()));
    }
}

void TagCompleterView::mouseMoveEvent(QMouseEvent* event)
{
    const int row = rowAt(event->position().toPoint());
    // selection_ is left alone here, so moving within the highlighted row stays silent.
    if (row >= 0 && row != selection_)
        Q_EMIT rowHovered(row);
}

void TagCompleterView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // The row under the pointer at release counts, not the one where the button went down.
    const int row = rowAt(event->position().toPoint());
    if (row >= 0)
        Q_EMIT rowClicked(row);
}
