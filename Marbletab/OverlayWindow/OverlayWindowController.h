#pragma once

#include "Marbletab/OverlayWindow/EventMonitor.h"
#include "Marbletab/OverlayWindow/OverlayDependencies.h"
#include "Marbletab/OverlayWindow/OverlayEnvironment.h"
#include "Marbletab/OverlayWindow/OverlayPlacement.h"
#include "Marbletab/OverlayWindow/OverlaySizing.h"
#include "Marbletab/OverlayWindow/OverlayWindowStacking.h"
#include "Marbletab/OverlayWindow/PasteQueuePanelController.h"
#include "Marbletab/OverlayWindow/PreviewController.h"
#include "Marbletab/Services/OverlayPasteSession.h"
#include "Marbletab/Views/Overlay/OverlayController.h"
#include "Marbletab/Views/Overlay/OverlayWindowPort.h"

#include <QPointer>

#include <memory>
#include <optional>

#include "Marbletab/OverlayWindow/OverlayPanel.h"

// The overlay window: one floating panel made at launch and kept for the life of the process.
// Showing it opens a paste session over the application in front, places the panel by the caret
// (or the mouse) on the screen under it, gives it the keyboard and tells the content; closing it
// hides the panel and ends the session, so a paste still on its way is dropped. It also owns the
// paste-queue panel and the preview window, and closes on outside clicks, focus loss and desktop
// switches unless keep-open is on.
class OverlayWindowController : public OverlayWindowPort, public OverlayController {
    Q_OBJECT
public:
    using Session = OverlayPasteSession<platform::RunningApp>;

    // With `panel` the overlay logic runs on that panel instead of building its own.
    OverlayWindowController(OverlayEnvironment environment, OverlayDependencies dependencies,
                            OverlayPanel* panel = nullptr);
    ~OverlayWindowController() override;

    // --- The shell's seam ----------------------------------------------------------------------
    void setupOverlayPanel() override;
    void installOutsideClickMonitor(std::function<bool()> isOnShellItem) override;
    void observeWorkspace() override;
    void toggleOverlay() override;
    void closeOverlay() override;
    void applyOverlayHeight() override;

    // --- The content's calls -------------------------------------------------------------------
    void performOverlayPaste(bool shouldPaste, std::function<void(AutoPasteService::Outcome)> completion) override;
    void showPreview(int index, const QList<std::shared_ptr<ClipboardItem>>& items) override;
    void showPasteQueueHUD() override;
    void engagePasteQueueKeyboard() override;
    void beginOverlayDrag(QWidget* source, const QMouseEvent& event) override;
    void setOverlayModalPresented(bool presented, bool refit) override;
    void refitAfterHistorySheet() override;
    void fitContentHeight(const OverlayContentHeights::Fit& fit) override;
    void keepOpenDidChange() override;

    // --- Workspace and chrome ------------------------------------------------------------------
    // The current desktop changed: close, so the next hot key opens fresh, unless keep-open is on.
    void activeSpaceDidChange();
    // A click in another application.
    void handleOutsideClick();
    // The compositor came or went.
    void reduceTransparencyDidChange();
    // The hairline borders: the overlay's tinted while keep-open is on, the queue panel's plain.
    void refreshChrome();
    // The panels' fills for the theme and the compositor: the overlay's glass or opaque fill, the
    // queue panel's fill.
    void applyBackdrops();

    // The application the overlay will paste into.
    std::optional<platform::RunningApp> pasteTargetApp() const { return overlayPasteSession_.target; }
    bool keepOverlayOpen() const { return deps_.keepOpen(); }

    OverlayPanel* overlayPanel() const { return overlayPanel_; }
    // The content, inside its theme container.
    QWidget* rootView() const;
    Session& overlayPasteSession() { return overlayPasteSession_; }
    OverlaySizing& sizing() { return sizing_; }
    PasteQueuePanelController& pasteQueuePanel() { return pasteQueuePanel_; }
    PreviewController& preview() { return preview_; }
    OverlayWindowStacking* stacking() const { return stacking_.get(); }
    EventMonitor* eventMonitor() const { return eventMonitor_.get(); }
    const OverlayDependencies& dependencies() const { return deps_; }

private:
    void showOverlay();
    // Sizes the hidden or unpainted panel for the anchor's screen and moves it next to the anchor.
    OverlayPlacement::Placement placeAt(const QRectF& anchor);
    // A caret that answered after the hot-key budget: taken while the panel is not painted yet.
    void moveToLateCaret(const QRectF& caret);
    // Panel and sheet to the front, the sheet with the keyboard.
    void frontSheet();
    // A sheet or a window above the overlay closed while it is up: the keyboard comes back here.
    void takeKeyboardBack();

    OverlayEnvironment env_;
    OverlayDependencies deps_;
    Session overlayPasteSession_;
    QPointer<OverlayPanel> overlayPanel_;
    std::unique_ptr<OverlayPanel> ownedPanel_;
    OverlaySizing sizing_;
    PasteQueuePanelController pasteQueuePanel_;
    PreviewController preview_;
    std::unique_ptr<EventMonitor> eventMonitor_;
    std::unique_ptr<OverlayWindowStacking> stacking_;
    // Counts the showings: a late caret belongs to the showing that asked for it.
    quint64 showings_ = 0;
};
