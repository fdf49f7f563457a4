/*
 * Paints a push button as a rounded chip in place of the style's button, with the shortcut text
 * elided to fit. setShortcutText() supplies the text and the dimming, which paintEvent() turns
 * into a colour.
 */
#include "Chordwell/ShortcutButton.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionButton>

namespace chordwell {

namespace {

constexpr int kPadX = 8;
constexpr int kPadY = 4;

} // namespace

ShortcutButton::ShortcutButton(QWidget* parent)
    : QPushButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setToolTip(QStringLiteral("Click to record a shortcut"));
    setAccessibleDescription(QStringLiteral("Records a new shortcut"));
}

void ShortcutButton::setShortcutText(const QString& text, bool unbound)
{
    dimmed_ = unbound;
    setText(text);
    // Needed when only the dimming changes: setText() with the same text requests no repaint.
    update();
}

QSize ShortcutButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(text()) + 2 * kPadX, metrics.height() + 2 * kPadY};
}

QSize ShortcutButton::minimumSizeHint() const
{
    // Narrower than the hint so a layout may squeeze the button down to its padding; the text is
    // then elided.
    return {2 * kPadX, sizeHint().height()};
}

void ShortcutButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill(Qt::gray);
    // The hover attribute set in the constructor repaints the button as the pointer enters and
    // leaves, which keeps this fill current.
    fill.setAlphaF(underMouse() ? 0.35 : 0.2);
    QPainterPath chip;
    chip.addRoundedRect(QRectF(rect()), 4, 4);
    painter.fillPath(chip, fill);
    if (hasFocus()) {
        painter.setPen(QPen(palette().color(QPalette::Highlight), 1.5));
        painter.drawPath(chip);
    }
    painter.setPen(palette().color(dimmed_ ? QPalette::PlaceholderText : QPalette::WindowText));
    // Padding comes off both sides, so a 100 pixel button leaves 84 for the text.
    const QRect textArea = rect().adjusted(kPadX, kPadY, -kPadX, -kPadY);
    painter.drawText(textArea, Qt::AlignLeft | Qt::AlignVCenter,
                     fontMetrics().elidedText(text(), Qt::ElideRight, textArea.width()));
}

} // namespace chordwell
