#pragma once

#include "Marbletab/Services/AutoPasteService.h"

#include <QList>

#include <functional>
#include <memory>

class ClipboardItem;
class QMouseEvent;
class QWidget;

// The overlay window as the application shell sees it. The shell builds it during the launch,
// toggles it from the status item, the global hot key and the debug summon hook, and closes it
// before showing the welcome window; how the window shows, places, sizes and pastes is its own
// business. This base has no window: every operation does nothing (the toggle logs that there is
// no panel). The overlay window subclasses it and AppDelegate::Dependencies::live() makes one.
class OverlayController {
public:
    virtual ~OverlayController() = default;

    // Launch: builds the overlay panel, hidden. Runs once, after the updater starts and before
    // the status item exists.
    virtual void setupOverlayPanel() {}
    // Launch: closes a visible overlay on clicks in other applications, unless keep-open is on.
    // `isOnShellItem` tells whether the pointer is on a control of ours drawn in another
    // application's window (the status item in the desktop's tray): such a click is not outside.
    virtual void installOutsideClickMonitor(std::function<bool()> /*isOnShellItem*/) {}
    // Launch: closes the overlay on a desktop switch (unless keep-open is on) and re-applies its
    // glass background when the compositor comes or goes.
    virtual void observeWorkspace() {}

    // Shows the overlay when hidden, hides it when shown.
    virtual void toggleOverlay();
    // Hides the overlay and ends its paste session.
    virtual void closeOverlay() {}

    // --- What the overlay's content asks of its window -----------------------------------------
    // A committed selection is on the clipboard: hides the overlay and, with `shouldPaste`,
    // pastes into the application it opened over. The completion runs once, on the main thread.
    virtual void performOverlayPaste(bool /*shouldPaste*/, std::function<void(AutoPasteService::Outcome)> completion)
    {
        completion(AutoPasteService::Outcome::cancelled());
    }
    // Previews the items, starting at `index`.
    virtual void showQuickLook(int, const QList<std::shared_ptr<ClipboardItem>>&) {}
    // Shows the paste-queue panel, and gives it the keyboard.
    virtual void showPasteQueueHUD() {}
    virtual void engagePasteQueueKeyboard() {}
    // A left press on the content's drag strip: the user moves the overlay.
    virtual void beginOverlayDrag(QWidget*, const QMouseEvent&) {}
    // A card inside the overlay opens or closes: its height stops or resumes following the content.
    virtual void setOverlayModalPresented(bool, bool) {}
    // A history sheet was dismissed: fit the height again once it has gone.
    virtual void refitAfterHistorySheet() {}
};
