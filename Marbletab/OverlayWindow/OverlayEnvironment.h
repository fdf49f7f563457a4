#pragma once

#include "Marbletab/Utilities/ScreenSpace.h"
#include "Marbletab/Utilities/WorkItem.h"
#include "Platform/Workspace.h"

#include <QIcon>
#include <QPointF>
#include <QRectF>

#include <functional>
#include <optional>

class OverlayWindowPort;
class PasteQueueManager;
class QWidget;
class ThemeManager;
namespace platform {
class UserDefaults;
}

// The desktop as the overlay windows see it: settings, screens, pointer, clock and main queue,
// compositor, and the neighbours the windows show (theme, paste queue). All rectangles and
// points are in the bottom-left, y-up space of ScreenSpace. live() is the real desktop; tests
// replace fields.
struct OverlayEnvironment {
    platform::UserDefaults* settings = nullptr;
    ThemeManager* themes = nullptr;
    PasteQueueManager* pasteQueue = nullptr;

    std::function<ScreenSpace()> screens;
    std::function<QPointF()> mouseLocation;
    // Whether the primary mouse button is down right now.
    std::function<bool()> primaryButtonDown;
    // Seconds of uptime, for the sizing's burst window.
    std::function<double()> uptime;
    ScheduleWorkItem schedule;
    // True while no compositor can show translucent windows.
    std::function<bool()> reduceTransparency;

    // The caret of the frontmost application when found and sane.
    std::function<std::optional<QRectF>()> caretRect;
    // The frame of a top-level window of another application (its X window id).
    std::function<std::optional<QRectF>(quint64 window)> windowFrame;
    // An application's icon; null when it has none.
    std::function<QIcon(const platform::RunningApp&)> appIcon;
    // Gives the keyboard back to a window of an application (the one the user was in).
    std::function<void(const platform::RunningApp&)> activate;

    // The overlay's content (its root view), made once with the window it belongs to.
    std::function<QWidget*(OverlayWindowPort& window)> makeRootView;

    static OverlayEnvironment live();
};
