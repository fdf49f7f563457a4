#pragma once

#include <QColor>
#include <QIcon>
#include <QPainterPath>

class QPainter;

// The application's mark: an upward chevron above a box with content lines, on a warm paper
// square. Fixed colours; it never follows the selected theme.
class TovanMark {
public:
    TovanMark() = delete;

    static QColor paper();  // EEE8DB
    static QColor ink();    // 1B1D22
    static QColor accent(); // 2E69E8

    // The two content lines, laid out on the 1024-unit grid and scaled by `s`.
    static QPainterPath contentLines(qreal s);

    // The full-colour app icon in a size × size square at the painter's origin (grid units
    // scaled by size / 1024), clipped to its rounded square.
    static void paintAppIcon(QPainter& painter, qreal size);
    // The app icon as an image of size × size points at the given device pixel ratio.
    static QImage appIconImage(qreal size, qreal devicePixelRatio = 1.0);
    // The app icon at the sizes window managers and task bars pick from: every window's icon.
    static QIcon appIcon();
};
