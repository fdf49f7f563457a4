#pragma once

#include <functional>

// The overlay window as the application shell sees it. The shell builds it during the launch,
// toggles it from the tray icon, the global hot key and the debug summon hook, and closes it
// before showing the welcome window; how the window shows, places, sizes and pastes is its own
// business (what its content asks of it is OverlayWindowPort). The overlay window implements it
// and AppDelegate::Dependencies::live() makes one.
class OverlayController {
public:
    virtual ~OverlayController() = default;

    // Launch: builds the overlay panel, hidden. Runs once, after the updater starts and before
    // the tray icon exists.
    virtual void setupOverlayPanel() = 0;
    // Launch: closes a visible overlay on clicks in other applications, unless keep-open is on.
    // `isOnShellItem` tells whether the pointer is on a control of ours drawn in another
    // application's window (our icon in the desktop's tray): such a click is not outside.
    virtual void installOutsideClickMonitor(std::function<bool()> isOnShellItem) = 0;
    // Launch: closes the overlay on a desktop switch (unless keep-open is on) and re-applies its
    // glass background when the compositor comes or goes.
    virtual void observeWorkspace() = 0;

    // Shows the overlay when hidden, hides it when shown.
    virtual void toggleOverlay() = 0;
    // Hides the overlay and ends its paste session.
    virtual void closeOverlay() = 0;
    // A height preset was chosen in the settings: the overlay takes it, anchored afresh.
    virtual void applyOverlayHeight() = 0;
};
