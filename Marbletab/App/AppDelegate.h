#pragma once

#include "Marbletab/App/AppShortcuts.h"
#include "Marbletab/App/TrayDemoMenu.h"
#include "Marbletab/Services/DemoMode/DemoScenario.h"
#include "Marbletab/Themes/AppearanceMode.h"
#include "Marbletab/Views/Overlay/OverlayController.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class PersistenceSaveRecovery;
class SettingsFileNotices;
class StoreSpaceNotices;
class StoreSpaceWarning;
class QSystemTrayIcon;
namespace platform {
class ModelContext;
class UserDefaults;
} // namespace platform

// A click on the tray icon as the tray reports it; `controlHeld` is the platform's Control
// key (Super on Linux).
struct TrayClick {
    enum class Button { left, right };
    Button button = Button::left;
    bool controlHeld = false;
};

// The application delegate: one per process. It runs the launch, owns the tray icon, the
// overlay, the hot keys and the local shortcuts for the life of the process, and decides whether
// and how the application terminates. Main thread only.
class AppDelegate : public QObject {
    Q_OBJECT
public:
    // What the delegate reaches outside itself. Fields marked "seam" stand for subsystems that do
    // not exist yet and do nothing by default.
    struct Dependencies {
        // --- Launch ------------------------------------------------------------------------
        // The store's opening loop: whether it runs, and the slot for a parked launch.
        std::function<bool()> isStoreOpening;
        std::function<void(std::function<void()>)> parkLaunch;
        // Window coordination: start / stop watching our ordinary windows; bring a window
        // session back (true when one was restored).
        std::function<void()> startWindowCoordinator;
        std::function<void()> terminateWindowCoordinator;
        std::function<bool()> restoreWindowOnReopen;
        std::function<void()> applyAppearance;
        std::function<void()> cleanupTempFiles;
        std::function<void()> openStore;
        // Runs its work once the whole history has been read (now, or later).
        std::function<void(std::function<void()>)> whenHistoryLoaded;
        std::function<void()> migratePinnedToSaved;
        std::function<void()> reconcileGroupMembership;
        std::function<void()> buildSearchIndex;
        // Loads the usage statistics, which every kept capture counts into.
        std::function<void()> startStatistics;
        std::function<void()> startMonitoring;
        std::function<void()> startVolumeMonitor;
        std::function<void()> migrateHistoryCleanup;
        std::function<void()> startCleanupTriggers;
        std::function<void()> startUpdater;
        // Whether the accessibility bus is on, answered later on the main thread.
        std::function<void(QObject* context, std::function<void(bool trusted)>)> queryAccessibilityTrust;
        std::function<void()> promptForAccessibility;
        // Whether any history item exists; nullopt when the store could not be read.
        std::function<std::optional<bool>()> hasHistory;
        // Shows the welcome window with the global shortcut's text.
        std::function<void(const QString& hotkeyDisplay)> showWelcomeWindow;
        // The overlay window (see OverlayController), made once by the delegate's constructor.
        std::function<std::unique_ptr<OverlayController>(AppDelegate& delegate)> makeOverlay;

        // --- Settings, shortcuts and the summon hook ---------------------------------------
        platform::UserDefaults* settings = nullptr;
        // A desktop notification: trouble with the settings file.
        std::function<void(const QString& title, const QString& body)> postNotice;
        // Null lets the global binder make its own X11 hot-key monitor.
        std::function<std::shared_ptr<chordwell::HotKeyRegistering>()> hotKeyRegistrar;
        std::function<chordwell::SystemShortcutState()> systemShortcutState;
        // Listens for the debug summon and calls `onSummon` for each; null when it cannot.
        std::function<std::unique_ptr<QObject>(std::function<void()> onSummon)> registerDebugSummon;

        // --- Tray icon and demo menu -------------------------------------------------------
        // Whether the platform's Control key (Super) is held right now.
        std::function<bool()> isControlKeyDown;
        // Seam (demo mode).
        std::function<bool()> isDemoActive;
        std::function<void(DemoScenario)> enableDemo;
        std::function<void()> disableDemo;
        // The application's light/dark choice, not stored.
        std::function<AppearanceMode()> appearanceMode;
        std::function<void(AppearanceMode)> setAppearanceMode;

        // --- Termination -------------------------------------------------------------------
        std::function<platform::ModelContext&()> mainContext;
        std::function<PersistenceSaveRecovery&()> saveRecovery;
        // "Save changes before quitting": true for Retry, false for Cancel Quit.
        std::function<bool()> presentSaveFailureAlert;
        // "Quitting is turned off".
        std::function<void()> presentQuitDisabledAlert;
        // Ends the event loop; the process then runs applicationWillTerminate() and exits.
        std::function<void()> quit;

        static Dependencies live();
    };

    enum class TerminateReply { terminateNow, terminateCancel };
    enum class SaveOutcome { saved, cancelled };

    explicit AppDelegate(QObject* parent = nullptr);
    explicit AppDelegate(Dependencies dependencies, QObject* parent = nullptr);
    ~AppDelegate() override;

    // The delegate once the launch got past the store; null before that.
    static AppDelegate* shared();

    const Dependencies& dependencies() const { return d_; }

    // --- Launch ------------------------------------------------------------------------------
    // The whole launch, in its fixed order; parked (and started again from the top) while the
    // store is still being opened.
    void applicationDidFinishLaunching();
    bool isLaunchFinished() const { return launchFinished_; }
    // Closes the overlay and shows the welcome window with the global shortcut's text.
    void showWelcome();

    // --- Overlay -----------------------------------------------------------------------------
    OverlayController& overlay() const { return *overlay_; }
    void toggleOverlay();
    void closeOverlay();

    // Whether the history cannot be saved for a full disk (told in notices, the tray icon's
    // tooltip and the overlay); null without a save path to follow.
    StoreSpaceWarning* storeSpaceWarning() const { return storeSpace_.get(); }

    // --- Tray icon ---------------------------------------------------------------------------
    // Its tooltip names Tovan, and carries the full-disk warning while it lasts.
    QSystemTrayIcon* trayIcon() const { return trayIcon_.get(); }
    // Plain left click: toggle. Right click or Control-click: the demo menu when its setting is
    // on, else toggle as well.
    void handleTrayClick(TrayClick click);
    TrayDemoMenu& demoMenu() { return demoMenu_; }
    // Registers the debug summon hook when "debugSummonHook" is on.
    void setupDebugSummonHook();
    bool hasDebugSummonHook() const { return debugSummonHook_ != nullptr; }

    // --- Shortcuts ---------------------------------------------------------------------------
    // The global hot key that toggles the overlay, from its stored shortcut.
    void setupHotKey();
    // The overlay's shortcuts (with their two one-shot migrations), engine and binder.
    void setupLocalShortcuts() { shortcuts_.bindLocalShortcuts(); }
    // Keeps the local binder from handing out the global hot key's combination.
    void syncReservedGlobalHotkey() { shortcuts_.syncReservedGlobalHotkey(); }
    AppShortcuts::HotKeyBinder* hotkeyBinder() const { return shortcuts_.hotkeyBinder(); }
    AppShortcuts::LocalStore* localShortcutStore() const { return shortcuts_.localShortcutStore(); }
    AppShortcuts::LocalEngine* localShortcutEngine() const { return shortcuts_.localShortcutEngine(); }
    AppShortcuts::LocalBinder* localShortcutBinder() const { return shortcuts_.localShortcutBinder(); }

    // --- Quitting and reopening --------------------------------------------------------------
    // The guards: never while the store opens, not when quitting is turned off (unless
    // restarting), never before pending changes are saved or the user gave up.
    TerminateReply applicationShouldTerminate();
    // Runs the guards and quits when they allow it; false when the termination was cancelled.
    bool requestTermination();
    // Saves the main context, offering Retry or Cancel Quit while it fails.
    SaveOutcome saveBeforeQuitting();
    // Another launch of Tovan asked for us. True when the platform should do its default.
    bool applicationShouldHandleReopen();
    // On the way out: window coordinator, demo mode, preview files, global hot key.
    void applicationWillTerminate();
    void applicationDidResignActive();
    // SIGTERM: cannot be refused. Saves once without an alert, then quits.
    void terminateFromSignal();
    // Lets termination pass the quitting-turned-off check while a relaunch is on its way.
    bool isRestarting = false;

    // One-shot: files every pinned item under the Saved group.
    static void migratePinnedToSavedIfNeeded();
    // Arms or defers the retention sweep once, from whether any history exists.
    static void migrateHistoryCleanupIfNeeded();

private:
    platform::UserDefaults& settings() const;

    // The launch steps, in order.
    bool parkLaunchIfStoreIsOpening();
    void watchSettingsFile();
    void watchStoreSpace();
    void runEarlySettingsMigrations();
    void startCapture();
    void createTrayIcon();
    void refreshStatusToolTip();
    void installShortcutsAndHooks();
    void promptForAccessibilityIfNeeded();
    void decideFirstRunWelcome();

    Dependencies d_;
    AppShortcuts shortcuts_;
    TrayDemoMenu demoMenu_;
    std::unique_ptr<OverlayController> overlay_;
    std::unique_ptr<SettingsFileNotices> settingsFileNotices_;
    std::unique_ptr<StoreSpaceWarning> storeSpace_;
    std::unique_ptr<StoreSpaceNotices> storeSpaceNotices_;
    std::unique_ptr<QSystemTrayIcon> trayIcon_;
    std::unique_ptr<QObject> debugSummonHook_;
    bool storeOpened_ = false;
    bool launchFinished_ = false;
    // The first-run welcome is shown at this launch (it asks for accessibility itself).
    bool welcomeAtLaunch_ = false;
    bool terminated_ = false;
};
