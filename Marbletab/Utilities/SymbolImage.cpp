/*
 * Recolours a theme symbol by painting one colour through its rendered pixmap; the icon form falls
 * back to the theme's own untinted icon when nothing was rendered.
 */
#include "Marbletab/Utilities/SymbolImage.h"

#include "Platform/IconTheme.h"

#include <QPainter>

namespace SymbolImage {

QPixmap tinted(const QString& symbolName, QSize size, const QColor& color, qreal devicePixelRatio)
{
    QPixmap pixmap = platform::IconTheme::icon(symbolName).pixmap(size, devicePixelRatio);
    if (pixmap.isNull())
        return pixmap;
    QPainter painter(&pixmap);
    // SourceIn scales the colour by the alpha already there, so soft edges stay soft and empty
    // pixels stay empty.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(pixmap.rect(), color);
    return pixmap;
}

QIcon tintedIcon(const QString& symbolName, QSize size, const QColor& color)
{
    const QPixmap pixmap = tinted(symbolName, size, color);
    return pixmap.isNull() ? platform::IconTheme::icon(symbolName) : QIcon(pixmap);
}

} // namespace SymbolImage
