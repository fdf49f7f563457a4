/*
 * Recolours symbols by their alpha channel alone; the icon helper and the punched-out disc both go
 * through the same tinting step.
 */
#include "Marbletab/Themes/SymbolImage.h"

#include "Platform/IconTheme.h"

#include <QPainter>

namespace SymbolImage {

QPixmap tinted(const QString& symbolName, QSize size, const QColor& color, qreal devicePixelRatio)
{
    QPixmap pixmap = platform::IconTheme::monochromePixmap(symbolName, size, devicePixelRatio);
    if (pixmap.isNull())
        return pixmap;
    QPainter painter(&pixmap);
    // SourceIn keeps the symbol's alpha and replaces its colour, so soft edges stay soft.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(pixmap.rect(), color);
    return pixmap;
}

QPixmap filledCircle(const QString& glyphSymbolName, QSize size, const QColor& color, qreal devicePixelRatio)
{
    QPixmap pixmap(size * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    const QRectF disc(QPointF(0, 0), QSizeF(size));
    painter.drawEllipse(disc);
    // The glyph at two thirds of the disc, centred, punched out.
    const QSizeF glyph = QSizeF(size) * 2.0 / 3.0;
    const QRectF glyphRect(disc.center() - QPointF(glyph.width(), glyph.height()) / 2, glyph);
    painter.setCompositionMode(QPainter::CompositionMode_DestinationOut);
    // DestinationOut uses only the glyph's alpha, so black is arbitrary. For a 24-unit disc the
    // glyph is 16 units; the target rectangle is in logical units, the source rectangle in the
    // pixmap's device pixels.
    const QPixmap cut = tinted(glyphSymbolName, glyph.toSize(), Qt::black, devicePixelRatio);
    painter.drawPixmap(glyphRect, cut, QRectF(cut.rect()));
    return pixmap;
}

QIcon tintedIcon(const QString& symbolName, QSize size, const QColor& color)
{
    const QPixmap pixmap = tinted(symbolName, size, color);
    // A symbol without a monochrome pixmap keeps the icon theme's own colours.
    return pixmap.isNull() ? platform::IconTheme::icon(symbolName) : QIcon(pixmap);
}

} // namespace SymbolImage
