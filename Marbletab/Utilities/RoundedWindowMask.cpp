/*
 * Traces a rounded rectangle as a polygon with whole-pixel corners, so the mask's curves are
 * stepped, not smooth.
 */
#include "Marbletab/Utilities/RoundedWindowMask.h"

#include <QPainterPath>

namespace RoundedWindowMask {

QRegion region(const QRect& rect, qreal cornerRadius)
{
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect), cornerRadius, cornerRadius);
    return QRegion(shape.toFillPolygon().toPolygon());
}

} // namespace RoundedWindowMask
