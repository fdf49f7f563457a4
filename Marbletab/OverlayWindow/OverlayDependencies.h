#pragma once

#include "Marbletab/Services/AutoPasteService.h"
#include "Platform/Workspace.h"

#include <QRectF>

#include <functional>
#include <optional>

class OverlayWindowController;

// What the overlay reaches outside itself: the workspace, the caret, its settings, the main
// queue and the paste engine. Every field's default is the live behaviour; tests replace them.
struct OverlayDependencies {
    using App = platform::RunningApp;
    using Outcome = AutoPasteService::Outcome;

    // The frontmost application.
    std::function<std::optional<App>()> frontmost;
    // Whether an application is this one: same process, or the same window class.
    std::function<bool(const App&)> isSelf;
    // The caret of the frontmost application when it is found and sane within the hot-key
    // budget, else a zero-size rectangle at the mouse (bottom-left, y-up space). A caret found
    // later goes to `lateCaret`, when given, on the main thread.
    std::function<QRectF(std::function<void(QRectF caret)> lateCaret)> anchorRect;
    // The hairline borders: the overlay's tinted while keep-open is on, the queue panel's plain.
    std::function<void(OverlayWindowController&)> refreshChrome;
    // The "keepOverlayOpen" setting; false when absent.
    std::function<bool()> keepOpen;
    // Runs the callback on the next turn of the main loop.
    std::function<void(std::function<void()>)> enqueue;
    // Runs the callback on the main loop once the delay (seconds) has passed; cannot be called off.
    std::function<void(double, std::function<void()>)> scheduleReopen;
    // Pastes into `target`: when this application (or, since our overlay takes the focus, no
    // application, or another window of the target's application) is frontmost, the paste engine
    // re-activates the target window and pastes 0.12 s later; otherwise it pastes into the
    // frontmost target at once and calls back before returning.
    std::function<void(std::optional<App> target, std::function<bool()> isCurrent, std::function<void(Outcome)> completion)>
        paste;

    static OverlayDependencies live();
};
