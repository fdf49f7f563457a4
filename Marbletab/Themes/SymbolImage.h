#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QSize>
#include <QString>

// Symbol images drawn in one colour, the way panels and views tint their symbols with a theme colour.
namespace SymbolImage {

// The symbol at `size` (logical pixels) for a device pixel ratio, every opaque pixel painted in
// `color`.
QPixmap tinted(const QString& symbolName, QSize size, const QColor& color, qreal devicePixelRatio = 2.0);
// The same as an icon.
QIcon tintedIcon(const QString& symbolName, QSize size, const QColor& color);
// A "….circle.fill" symbol: a disc in `color` with the glyph symbol (such as "checkmark") cut out
// of it. The icon theme draws these in several colours, which tinting would flatten into a blot.
QPixmap filledCircle(const QString& glyphSymbolName, QSize size, const QColor& color, qreal devicePixelRatio = 2.0);

} // namespace SymbolImage
