#pragma once

#include <QColor>
#include <QIcon>
#include <QImage>

class QPainter;

// The monochrome 18-point status icon: the mark's motif adjusted for the small size.
class TovanIcon {
public:
    TovanIcon() = delete;

    // Draws the 18-point design at the painter's origin, in points. Without an active painter
    // it draws nothing and returns false.
    static bool drawTemplate(QPainter* painter, const QColor& color = Qt::black);

    // An image of size × size points; the drawing keeps its 18-point design in the top-left
    // corner whatever the size. Only the opacity matters, so the colour is the caller's.
    static QImage templateImage(qreal size, qreal devicePixelRatio = 1.0,
                                const QColor& color = Qt::black);

    // The tray icon at 1x, 2x and 3x. Tray hosts rarely recolour icons, so it is drawn light on
    // a dark scheme and dark on a light one; the mask flag is set as a hint.
    static QIcon statusIcon(const QColor& color);
    static QIcon statusIcon();
};
