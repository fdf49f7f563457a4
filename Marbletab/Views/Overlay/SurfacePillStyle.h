#pragma once

#include "Marbletab/Themes/Theme.h"

#include <QColor>
#include <QFont>
#include <QMargins>
#include <QRectF>

class QPainter;

// The capsule of a surface pill, also worn by the filter segments: accent fill (stronger on a
// glass theme) and accent edge while active; no fill and a faint secondary edge while inactive.
// The foreground tints the title and the symbols.
struct SurfacePillStyle {
    bool isActive = false;
    const Theme& theme;

    QColor foreground() const;
    void paintCapsule(QPainter& painter, const QRectF& rect) const;

    // Capsule padding around the pill's content.
    static QMargins padding() { return {10, 4, 10, 4}; }
    static QFont font();
};
