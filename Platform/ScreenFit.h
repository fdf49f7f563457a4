#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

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

// The largest inside a top-level window can have on that screen, its frame taken off.
QSize room(const QWidget& window);

// Keeps a window that is as large as its content asks (a sheet, the welcome window) within its
// screen: at each showing and whenever its content asks for another size, the window takes that
// size, at most the room of its screen, and stays inside the screen. A window so shortened shows
// the rest of its content by scrolling (its content keeps a scroll area for that); the user does
// not resize it.
void followContent(QWidget& window);

} // namespace ScreenFit

} // namespace platform
