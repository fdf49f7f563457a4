#pragma once

#include <QColor>
#include <QIcon>
#include <QImage>

#include <optional>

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

    // The tray's motif, size × size points: drawn in the panel's icon colour when the tray tells
    // it, else light with a dark outline, which reads on light and dark panels alike. Tray
    // hosts rarely recolour icons, and the application's own scheme says nothing about the
    // panel's. The motif fills the square and lies on whole pixels at 1x, 2x and 3x.
    static QImage statusImage(qreal size, qreal devicePixelRatio, const std::optional<QColor>& panelForeground);
    // The tray icon at 1x, 2x and 3x (18 points). In one colour it carries the mask flag as a hint.
    static QIcon statusIcon(const std::optional<QColor>& panelForeground);
    // For the panel of the desktop's tray (platform::SystemTray).
    static QIcon statusIcon();
};
