#pragma once

#include <QRect>

#include <optional>
#include <vector>

class QWidget;
class QWindow;

namespace platform {

// Requests to the X window manager about our own windows, and pointer queries, sent on Qt's own
// connection so they stay ordered with Qt's map and configure requests. Without X (offscreen,
// Wayland without XWayland) every call does nothing and answers "none".
class WindowSystem {
public:
    WindowSystem() = delete;

    // For a mapped window: on every desktop, and left out of task bars and pagers.
    static void keepOnAllDesktops(QWindow* window);
    // Gives the window the focus, also past a window manager's focus-stealing prevention (the
    // request comes "from the user", as a pager's would).
    static void activate(QWindow* window);
    // Brings one of our ordinary windows to the front: restored when minimised, shown, raised
    // and given the focus.
    static void bringToFront(QWidget* window);

    // The X windows under the pointer, from the root's child down to the deepest one.
    static std::vector<quint64> windowsUnderPointer();
    // The X window behind a Qt window (0 when it has none yet).
    static quint64 windowId(const QWindow* window);
    // Whether the primary (left) mouse button is down right now, as the server sees it: unlike
    // Qt's button state this also sees releases that the window manager grabbed.
    static bool isPrimaryButtonDown();

    // The frame of a top-level client window (decorations included), in Qt's screen space.
    static std::optional<QRect> frameOfWindow(quint64 window);
};

} // namespace platform
