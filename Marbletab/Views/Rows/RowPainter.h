#pragma once

#include "Marbletab/Views/Rows/RowLayout.h"

#include <QPixmap>
#include <QPointF>

class QPainter;

// Draws a measured RowLayout: shapes, tinted symbols and ready-cut text lines. It makes no
// decision of its own and lays out no text, so a warm row costs only its drawing calls.
class RowPainter {
public:
    RowPainter() = delete;

    struct Extras {
        // The thumbnail of an image row, already at the size it is drawn.
        const QPixmap* thumbnail = nullptr;
        // The loading spinner's turn, 0…1.
        qreal spinnerTurn = 0;
    };

    static void paint(QPainter& painter, const RowLayout& layout, const QPointF& origin, const Extras& extras);
    static void paint(QPainter& painter, const RowLayout& layout, const QPointF& origin)
    {
        paint(painter, layout, origin, Extras());
    }

    // A symbol as a one-colour glyph of side × side points (cached).
    static QPixmap symbol(const QString& name, qreal side, const QColor& color, qreal devicePixelRatio);
};
