#pragma once

#include "Chordwell/CustomKeyboardShortcut.h"
#include "Chordwell/KeyEventValue.h"
#include "Marbletab/Models/TovanShortcutAction.h"
#include "Marbletab/Views/Overlay/OverlayListView.h"

#include <QUuid>

#include <functional>
#include <optional>

class QWidget;
class StoreSpaceWarning;

// What the overlay's content reaches outside its layer: the shell's shortcut engine and windows,
// the feedback toast, the clock and the keyboard's state.
struct ContentViewDependencies {
    // The overlay's rebindable shortcuts; the shell supplies its engine (live: none).
    std::function<std::optional<TovanShortcutAction>(const chordwell::KeyEventValue&)> engineAction;
    // An overlay action's shortcut as bound now; the shell supplies its store (live: the
    // default).
    std::function<chordwell::CustomKeyboardShortcut(TovanShortcutAction)> shortcut;
    // The paste-feedback toast.
    std::function<void(const QString& message, bool isFailure)> presentFeedback;
    // Whether Ctrl is held right now.
    std::function<bool()> isCtrlHeld;
    // The entries below open windows and act for the application shell. An empty entry
    // is one whose window is not built (or not reachable from here): every control bound
    // to it is shown disabled, and its shortcut does nothing. Live: all empty; the shell
    // fills in what it has (ContentViewWiring).
    // The settings window and the help window.
    std::function<void()> openSettings;
    // The settings window at the format presets ("Edit Presets…"); live: nothing yet.
    std::function<void()> openPresetSettings;
    std::function<void()> openHelp;
    // The library's sheets over the overlay, each returning the sheet it opened (which deletes
    // itself when closed): snippets, and the smart-list manager.
    std::function<QWidget*(QWidget* parent)> presentSnippets;
    std::function<QWidget*(QWidget* parent)> presentSmartListManagement;
    // The More menu's application entries: the welcome window, the update check (its
    // message over `window`), the statistics window, restarting and quitting through their
    // guards.
    std::function<void()> showWelcome;
    std::function<void(QWidget* window)> checkForUpdates;
    std::function<void()> showAnalytics;
    std::function<void()> restart;
    std::function<void()> quit;
    // The group management window, told how many items wait for the next group created there
    // and whom to tell its id (see GroupManagementPresenter).
    std::function<void(int pendingAddCount, std::function<void(const QUuid&)> onGroupCreated)> showGroupManagement;
    // Usage statistics: counts an overlay commit that posted its paste.
    std::function<void()> recordPaste;
    // Whether a paste queue is open (the More menu then offers its panel).
    std::function<bool()> isPasteQueueActive;
    // Applies a changed "appearanceMode" to the application.
    std::function<void()> applyAppearance;
    // Whether the history's disk is full, shown in a banner at the top while it is (live: none;
    // the shell hands in the one that follows its saves).
    const StoreSpaceWarning* storeSpace = nullptr;
    // What the rows are drawn from; live by default.
    OverlayListView::RowServices rowServices;
    // A monotonic clock and the desktop's double-click interval, in milliseconds.
    std::function<qint64()> uptimeMs = &liveUptimeMs;
    std::function<int()> doubleClickInterval = &liveDoubleClickInterval;
    // Whether Alt is held right now.
    std::function<bool()> isAltHeld = &liveAltHeld;

    static qint64 liveUptimeMs();
    static int liveDoubleClickInterval();
    static bool liveAltHeld();

    static ContentViewDependencies live();
};

// Runs an entry of the shell when it is there.
template <typename... Parameters, typename... Arguments>
void callIfSet(const std::function<void(Parameters...)>& entry, Arguments&&... arguments)
{
    if (entry)
        entry(std::forward<Arguments>(arguments)...);
}
