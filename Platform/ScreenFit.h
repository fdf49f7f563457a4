#pragma once

#include <QMargins>
#include <QRect>

class QWidget;

namespace platform {

// Keeps an ordinary window on its screen: a size remembered on a larger screen, or at another
// scale, or a default taller than a laptop's screen, would otherwise open partly out of reach.
namespace ScreenFit {

// The decorations a window manager adds around a window that has not been shown yet: a title bar
// and thin borders, a little more than most draw.
QMargins assumedFrame();

// `geometry` (the window's inside, as Qt places it) shrunk and moved so that, with `frame` around
// it, it lies inside `available`; a window that fits already keeps its place.
QRect fitted(const QRect& geometry, const QMargins& frame, const QRect& available);

// Fits a top-level window into the available area of the screen its middle is on (its own screen
// when that is none), with its real frame once it has one.
void fitToScreen(QWidget& window);

} // namespace ScreenFit

} // namespace platform
