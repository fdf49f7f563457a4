/*
 * Paints a theme's main colours as a row of circles, with swatches() giving their order and the
 * widget fixed to the size that holds them.
 */
#include "Marbletab/Views/Settings/ThemePaletteStrip.h"

#include <QPainter>

ThemePaletteStrip::ThemePaletteStrip(const Theme& theme, QWidget* parent)
    : QWidget(parent)
    , theme_(theme)
{
    setFixedSize(sizeHint());
}

QList<std::pair<QColor, bool>> ThemePaletteStrip::swatches() const
{
    const auto typeColor = [this](ContentType type) {
        return theme_.typeColors.value(type, theme_.textSecondary).resolved();
    };
    return {{theme_.surface.resolved(), true},
            {theme_.accent.resolved(), false},
            {typeColor(ContentType::text), false},
            {typeColor(ContentType::code), false},
            {typeColor(ContentType::url), false}};
}

QSize ThemePaletteStrip::sizeHint() const
{
    // Five circles and the four gaps between them: 5 * 14 + 4 * 4 = 86 wide. A change in the
    // number of swatches must be made here too.
    return {5 * swatchSize + 4 * spacing, swatchSize};
}

void ThemePaletteStrip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor ring = theme_.hairline.resolved();
    int x = 0;
    for (const auto& [color, ringed] : swatches()) {
        // The inset leaves room for the ring's stroke: the first circle runs from 0.5 to 13.5, its
        // stroke from 0 to 14.
        const QRectF circle(x + 0.5, 0.5, swatchSize - 1, swatchSize - 1);
        painter.setPen(ringed ? QPen(ring, 1) : Qt::NoPen);
        painter.setBrush(color);
        painter.drawEllipse(circle);
        x += swatchSize + spacing;
    }
}
