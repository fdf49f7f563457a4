/*
 * Builds the overlay's live dependencies as callables over the workspace, caret locator, settings,
 * timers and paste engine. Each is evaluated when called, so the frontmost application and the
 * keep-open setting are read afresh. Pasting checks what is in front first, then chooses between a
 * deferred and an immediate paste.
 */
#include "Marbletab/OverlayWindow/OverlayDependencies.h"

#include "Marbletab/OverlayWindow/OverlayWindowController.h"
#include "Marbletab/Services/CaretLocator.h"
#include "Marbletab/Utilities/SettingsKeys.h"
#include "Platform/UserDefaults.h"

#include <QCoreApplication>
#include <QTimer>

#include <cmath>

namespace {

bool isThisApplication(const platform::RunningApp& app)
{
    return app.pid == platform::Workspace::ownPid() || app.appId == platform::Workspace::ownIdentifier();
}

} // namespace

OverlayDependencies OverlayDependencies::live()
{
    OverlayDependencies d;
    d.frontmost = [] { return platform::Workspace::shared().frontmostApplication(); };
    d.isSelf = &isThisApplication;
    d.anchorRect = [](std::function<void(QRectF)> lateCaret) {
        return CaretLocator::currentAnchorRect(CaretLocator::kHotKeyBudget, std::move(lateCaret));
    };
    d.refreshChrome = [](OverlayWindowController& controller) { controller.refreshChrome(); };
    d.keepOpen = [] { return SettingsKeys::keepOverlayOpen.read(platform::UserDefaults::standard()); };
    d.enqueue = [](std::function<void()> callback) {
        // A zero timer runs the callback from the event loop, after the current handler has
        // returned.
        QTimer::singleShot(0, QCoreApplication::instance(), std::move(callback));
    };
    d.scheduleReopen = [](double seconds, std::function<void()> callback) {
        // Rounds to whole milliseconds, so 0.25 s waits 250 ms.
        QTimer::singleShot(int(std::lround(seconds * 1000)), QCoreApplication::instance(), std::move(callback));
    };
    d.paste = [](std::optional<platform::RunningApp> target, std::function<bool()> isCurrent,
                 std::function<void(AutoPasteService::Outcome)> completion) {
        const std::optional<platform::RunningApp> front = platform::Workspace::shared().frontmostApplication();
        // The target's own application in front, but in another of its windows (the window
        // manager handed the keyboard back there as the overlay hid): the target window is
        // raised again, as when the overlay is still in front.
        const bool otherWindowOfTarget = front && target && front->pid == target->pid && target->window != 0 &&
                                         front->window != target->window;
        // With a target of pid 42 and window 9, pid 42 in front with window 7 takes the deferred
        // path; a target window of 0 rules that test out. The immediate path never consults
        // isCurrent and calls completion unchecked, so completion must not be empty.
        if (!front || isThisApplication(*front) || otherWindowOfTarget)
            AutoPasteService::paste(target, std::move(isCurrent), std::move(completion));
        else
            completion(AutoPasteService::paste(target));
    };
    return d;
}
