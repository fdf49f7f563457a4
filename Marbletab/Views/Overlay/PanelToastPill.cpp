/*
 * Measures and paints a toast pill inside a widget that is larger than the pill, leaving room for
 * the shadow and for the gap to the panel's bottom edge. pillSize() is the base of it all:
 * sizeHint() adds the outer room to it, and paintEvent() calls it again to place the pill.
 * Measuring and drawing share the same font, flags and mark width, and must go on doing so, or the
 * text would wrap differently from the box made for it.
 */
#include "Marbletab/Views/Overlay/PanelToastPill.h"

#include "Marbletab/Themes/SymbolImage.h"
#include "Marbletab/Views/Common/ThemedContainer.h"

#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int kHorizontalPadding = 14;
constexpr int kVerticalPadding = 9;
constexpr int kSpacing = 6;
constexpr int kSymbol = 14;
constexpr int kBottomInset = 16;
constexpr int kShadow = 8;
} // namespace

PanelToastPill::PanelToastPill(const QString& text, Mark mark, QWidget* parent)
    : QWidget(parent), text_(text), mark_(mark)
{
    // Clicks on the toast go to what lies beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleName(text);
}

QFont PanelToastPill::textFont() const
{
    QFont font = this->font();
    font.setWeight(QFont::Medium);
    return font;
}

int PanelToastPill::textFlags() const
{
    return Qt::AlignVCenter | Qt::AlignLeft | Qt::TextWrapAnywhere;
}

int PanelToastPill::markWidth() const
{
    return mark_ == Mark::done ? kSymbol + kSpacing : 0;
}

QSize PanelToastPill::pillSize() const
{
    const QFontMetrics metrics(textFont());
    const int chrome = kHorizontalPadding * 2 + markWidth();
    // The text's room is the maximum width less shadow, padding and mark: 300 with a check mark
    // leaves 300 - 16 - 48 = 236. At least one average character is kept, so a tiny maximum never
    // gives a zero or negative width.
    const int widest = std::max(metrics.averageCharWidth(), maximumWidth() - kShadow * 2 - chrome);
    const int oneLine = metrics.horizontalAdvance(text_);
    if (oneLine <= widest)
        return {chrome + oneLine, kVerticalPadding * 2 + std::max(kSymbol, metrics.height())};
    // The rectangle starts with no height, and the result grows downwards to hold the wrapped
    // lines.
    const QRect wrapped = metrics.boundingRect(QRect(0, 0, widest, 0), textFlags(), text_);
    return {chrome + wrapped.width(), kVerticalPadding * 2 + std::max(kSymbol, wrapped.height())};
}

QRectF PanelToastPill::textRect(const QRectF& pill) const
{
    const qreal left = pill.left() + kHorizontalPadding + markWidth();
    // One more than the measured width, as slack when the text is drawn.
    return {left, pill.top(), pill.right() - kHorizontalPadding - left + 1, pill.height()};
}

QSize PanelToastPill::sizeHint() const
{
    const QSize pill = pillSize();
    return {pill.width() + kShadow * 2, pill.height() + kBottomInset + kShadow};
}

void PanelToastPill::paintEvent(QPaintEvent*)
{
    const Theme& theme = ThemedContainer::theme(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QSize size = pillSize();
    // Centred across and placed from the bottom edge, so extra room in the widget goes to the
    // sides and the top.
    const QRectF pill(QPointF((width() - size.width()) / 2.0, height() - kBottomInset - size.height()), size);
    // A capsule for one line; a taller, wrapped pill keeps the one line's corners.
    const qreal oneLineHeight = kVerticalPadding * 2 + std::max(kSymbol, QFontMetrics(textFont()).height());
    const qreal radius = std::min(pill.height(), oneLineHeight) / 2;
    // A soft shadow, 3 below: a few widening outlines of falling opacity.
    for (int i = kShadow; i > 0; i -= 2) {
        // The widest outline comes first and the narrower ones add up over it: i = 8, 6, 4, 2 grow
        // the pill by 4, 3, 2, 1 on each side, with alpha 0, 5, 11, 17.
        QColor shade(0, 0, 0, int(255 * 0.18 * (1.0 - qreal(i) / kShadow) / 2));
        painter.setPen(Qt::NoPen);
        painter.setBrush(shade);
        painter.drawRoundedRect(pill.translated(0, 3).adjusted(-i / 2.0, -i / 2.0, i / 2.0, i / 2.0), radius + i / 2.0,
                                radius + i / 2.0);
    }
    painter.setBrush(theme.control.resolved());
    painter.setPen(QPen(theme.hairline.resolved(), 1));
    // Drawn half a pixel in, so the 1 wide outline stays inside the pill.
    painter.drawRoundedRect(pill.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);

    if (mark_ == Mark::done) {
        const QRectF symbol(pill.left() + kHorizontalPadding, pill.center().y() - kSymbol / 2.0, kSymbol, kSymbol);
        painter.drawPixmap(symbol.toRect(), SymbolImage::filledCircle(QStringLiteral("checkmark"), QSize(kSymbol, kSymbol),
                                                                      theme.accent.resolved()));
    }
    painter.setFont(textFont());
    painter.setPen(theme.textPrimary.resolved());
    painter.drawText(textRect(pill), textFlags(), text_);
}
