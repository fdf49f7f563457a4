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

} // namespace SymbolImage
