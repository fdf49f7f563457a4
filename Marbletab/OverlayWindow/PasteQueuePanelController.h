#pragma once

#include "Marbletab/Utilities/LocalKeyMonitor.h"
#include "Platform/Workspace.h"

#include <QObject>
#include <QPointF>
#include <QSizeF>

#include <functional>
#include <memory>
#include <optional>

class KeyableHUDPanel;
struct OverlayDependencies;
struct OverlayEnvironment;

// The paste queue's floating panel: made on its first show, sized to its content, placed by
// the "pasteQueueHUDPosition" setting, and in keyboard mode holding the keyboard to answer
// single keys (Space pastes the next entry, Escape stops the queue, R, E and S toggle the order,
// toggle Return after each paste and skip). Around each paste it gives the keyboard back to the
// window the user works in, and takes it again 0.25 s later while entries remain.
class PasteQueuePanelController : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        // Closes the overlay (keyboard mode takes over from it).
        std::function<void()> closeOverlay;
        // The application the overlay pastes into, if any.
        std::function<std::optional<platform::RunningApp>()> pasteTarget;
        // Pushes the border onto a new panel.
        std::function<void(KeyableHUDPanel&)> applyChrome;
    };

    PasteQueuePanelController(const OverlayEnvironment& environment, OverlayDependencies& dependencies, Hooks hooks);
    ~PasteQueuePanelController() override;

    KeyableHUDPanel* panel() const { return panel_.get(); }
    bool hasKeyMonitor() const { return pasteQueueKeyMonitor_ != nullptr; }

    void setupPasteQueuePanel();
    // Sizes the panel, places it when it was hidden, and shows it without the keyboard.
    void showPasteQueueHUD();
    void closePasteQueueHUD();
    // Gives the panel the keyboard, when it is shown and a queue runs.
    void engagePasteQueueKeyboard();
    // Space in keyboard mode: pastes the next entry with the keyboard handed back meanwhile.
    void pasteQueueKeyHandoff();
    void applyPasteQueueSize();
    QPointF pasteQueueHUDOrigin(const QSizeF& panelSize);

    void pasteQueueHUDDidBecomeKey();
    void pasteQueueHUDDidResignKey();

    static constexpr double kRekeyDelay = 0.25;
    // How often, and how many times, a paste looks whether the keyboard is back at its target.
    static constexpr double kHandBackPollInterval = 0.02;
    static constexpr int kHandBackPolls = 50;
    static constexpr double kScreenInset = 8;
    static constexpr double kCornerOffset = 16;

private:
    // The next entry pasted once the keyboard is back at the window the user works in.
    void emitOnceKeyboardIsBack(int pollsLeft);
    // The panel back with the keyboard a moment after a paste, once the queue is idle.
    void takeKeyboardOnceIdle();
    bool handleKey(QWindow* window, const QKeyEvent& event);
    std::optional<QRectF> focusedWindowRect();

    const OverlayEnvironment& env_;
    OverlayDependencies& deps_;
    Hooks hooks_;
    std::unique_ptr<KeyableHUDPanel> panel_;
    std::unique_ptr<LocalKeyMonitor> pasteQueueKeyMonitor_;
    // The application that had the keyboard before keyboard mode took it.
    std::optional<platform::RunningApp> keyboardReturnTarget_;
};
