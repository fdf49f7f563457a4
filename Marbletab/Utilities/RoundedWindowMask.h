#pragma once

#include <QRegion>

// The mask that cuts a window's corners round where no compositor shows translucent pixels.
namespace RoundedWindowMask {

QRegion region(const QRect& rect, qreal cornerRadius);

} // namespace RoundedWindowMask
