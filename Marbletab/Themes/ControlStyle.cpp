/*
 * Lets the base style draw, then traces unfocused check boxes, radio buttons and line-edit frames
 * in the palette's Dark colour. The outline has to come second, or the base style would paint over
 * it.
 */
#include "Marbletab/Themes/ControlStyle.h"

#include <QPainter>
#include <QStyleOption>

ControlStyle::ControlStyle(const QString& baseStyle)
    : QProxyStyle(baseStyle)
{
}

void ControlStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                 const QWidget* widget) const
{
    QProxyStyle::drawPrimitive(element, option, painter, widget);
    const bool box = element == PE_IndicatorCheckBox;
    const bool radio = element == PE_IndicatorRadioButton;
    if (!box && !radio && element != PE_FrameLineEdit)
        return;
    // Focus keeps the underlying style's highlighted border: a field's whenever it has the
    // keyboard, a box's when the keyboard moved there.
    const bool focused = (option->state & State_HasFocus)
                         && (!(box || radio) || (option->state & State_KeyboardFocusChange));
    if (focused)
        return;
    painter->save();
    // Only the circle needs smoothing.
    painter->setRenderHint(QPainter::Antialiasing, radio);
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(option->palette.color(QPalette::Dark), 1));
    // Half a pixel inwards puts the one-pixel pen on whole pixels: a 16-wide rectangle from 0 is
    // traced from 0.5 to 15.5, so the line stays sharp and inside the rectangle.
    const QRectF edge = QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5);
    if (radio)
        painter->drawEllipse(edge.adjusted(1, 1, -1, -1));
    else if (box)
        painter->drawRect(edge);
    else
        painter->drawRoundedRect(edge, 2, 2);
    painter->restore();
}
