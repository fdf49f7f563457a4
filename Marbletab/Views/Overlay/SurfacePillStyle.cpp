/*
 * Picks a pill's tint and font and paints the capsule behind it, working only from isActive and
 * the theme the struct refers to.
 */
#include "Marbletab/Views/Overlay/SurfacePillStyle.h"

#include "Marbletab/Views/Common/TextStyle.h"

#include <QPainter>
#include <QPainterPath>

QColor SurfacePillStyle::foreground() const
{
    return isActive ? theme.accent.resolved() : theme.textSecondary.resolved();
}

void SurfacePillStyle::paintCapsule(QPainter& painter, const QRectF& rect) const
{
    // Half a pixel in on each side, the 1-wide edge lies wholly inside rect and on whole pixels
    // instead of straddling two.
    const QRectF capsule = rect.adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = capsule.height() / 2;
    QPainterPath path;
    path.addRoundedRect(capsule, radius, radius);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QColor stroke;
    if (isActive) {
        QColor fill = theme.accent.resolved();
        fill.setAlphaF(theme.isGlass ? 0.22 : 0.16);
        painter.fillPath(path, fill);
        stroke = theme.accent.resolved();
    } else {
        stroke = theme.textSecondary.resolved();
        stroke.setAlphaF(0.3);
    }
    painter.setPen(QPen(stroke, 1));
    painter.drawPath(path);
    painter.restore();
}

QFont SurfacePillStyle::font()
{
    return textStyleFont(TextStyle::subheadline);
}
