/*
 * Runs the application from launch to exit: it opens the store, starts capture, puts up the
 * overlay, tray icon and shortcuts, and guards the way out with a save. Work goes through the
 * function table d_, whose live() version reaches the singletons. A launch may be parked and run
 * again from the start once the store is open. Two flags set on the way steer later steps:
 * storeOpened_ tells whether quitting has something to save, and welcomeAtLaunch_ leaves the
 * accessibility prompt to the welcome window. The hotkey, the debug hook and plain tray clicks
 * meet in toggleOverlay().
 */
#include "Marbletab/App/AppDelegate.h"

#include "Marbletab/App/ContentViewWiring.h"
#include "Marbletab/App/SettingsFileNotices.h"
#include "Marbletab/App/StoreSpaceNotices.h"
#include "Marbletab/App/SettingsMigrations.h"
#include "Marbletab/App/UpdaterController.h"
#include "Marbletab/App/WelcomeWiring.h"
#include "Marbletab/Models/PhoneNumberDetection.h"
#include "Marbletab/OverlayWindow/OverlayWindowController.h"
#include "Marbletab/Persistence/HistorySearchIndex.h"
#include "Marbletab/Persistence/ModelContainerProvider.h"
#include "Marbletab/Persistence/PersistenceSaveRecovery.h"
#include "Marbletab/Persistence/StartupPersistenceRecovery.h"
#include "Marbletab/Persistence/StoreSpaceWarning.h"
#include "Marbletab/Services/ClipboardManager.h"
#include "Marbletab/Services/DemoMode/DemoModeController.h"
#include "Marbletab/Services/SharedDemoMode.h"
#include "Marbletab/Services/Statistics/AnalyticsManager.h"
#include "Marbletab/Services/TempFileWriter.h"
#include "Marbletab/Services/VolumeMonitor.h"
#include "Marbletab/Themes/AppearanceManager.h"
#include "Marbletab/Themes/ThemeManager.h"
#include "Marbletab/Themes/TovanIcon.h"
#include "Marbletab/Utilities/SettingsKeys.h"
#include "Marbletab/Views/Common/AccessibilityPrompt.h"
#include "Marbletab/Views/Common/QuitAlerts.h"
#include "Marbletab/Views/Common/WelcomePresentationCoordinator.h"
#include "Marbletab/Views/Common/WindowCloseKeys.h"
#include "Platform/AccessibilityTrust.h"
#include "Platform/DebugSummonListener.h"
#include "Platform/IconTheme.h"
#include "Platform/Logging.h"
#include "Platform/TimingLog.h"
#include "Platform/ObjectStore/FetchDescriptor.h"
#include "Platform/ObjectStore/ModelContainer.h"
#include "Platform/UserDefaults.h"
#include "Platform/UserNotifications.h"

#include <QApplication>
#include <QScopeGuard>
#include <QCursor>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QThreadPool>
#include <QTimer>

TOVAN_LOGGING_CATEGORY(lcAppDelegate, "AppDelegate")

using namespace chordwell;
using platform::UserDefaults;

namespace {

// Set when a launch gets past the parking check, so shared() returns null until then. The QPointer
// turns null again by itself when the delegate is destroyed.
QPointer<AppDelegate> sharedDelegate;

// The save on the way out: quitting can afford to wait a while for another program's lock on
// the store, and for the store's writer thread to put the saves on disk, which a save on the
// running app's main thread never does.
void saveBeforeExit(PersistenceSaveRecovery& recovery, platform::ModelContext& context)
{
    constexpr int waitMs = 5000;
    platform::ModelContainer& container = context.container();
    container.setBusyTimeout(waitMs);
    // The guard also runs when the save throws, so while the failure alert is up the container is
    // back on its default timeout, and a retry raises it again.
    const auto restore = qScopeGuard([&] { container.setBusyTimeout(platform::ModelContainer::defaultBusyTimeoutMs); });
    recovery.saveOrThrow(context);
    // Running out of time here is logged and not thrown, so the callers carry on quitting. The
    // 5000 ms are counted apart from those spent waiting for the lock.
    if (!container.waitForWrites(waitMs))
        qCWarning(lcAppDelegate) << "The last saves were not on disk yet when quitting";
}

} // namespace

// The lambdas reach their singletons when they are called, not here. Filling in the table
// therefore neither opens the store nor starts the monitoring, and the launch keeps control of the
// order.
AppDelegate::Dependencies AppDelegate::Dependencies::live()
{
    Dependencies d;
    d.isStoreOpening = &StartupPersistenceRecovery::isOpening;
    d.parkLaunch = &StartupPersistenceRecovery::setDeferredLaunch;
    d.startWindowCoordinator = [] { WelcomePresentationCoordinator::shared().start(); };
    d.terminateWindowCoordinator = [] { WelcomePresentationCoordinator::shared().terminate(); };
    d.restoreWindowOnReopen = [] { return WelcomePresentationCoordinator::shared().restoreWindowOnReopen(); };
    d.applyAppearance = &AppearanceManager::apply;
    d.cleanupTempFiles = &TempFileWriter::cleanup;
    d.openStore = [] { ModelContainerProvider::shared(); };
    d.whenHistoryLoaded = [](std::function<void()> work) {
        ClipboardManager::shared().whenHistoryLoaded(std::move(work)); // the manager loads in slices
    };
    d.migratePinnedToSaved = &AppDelegate::migratePinnedToSavedIfNeeded;
    d.reconcileGroupMembership = [] { ClipboardManager::shared().reconcileReservoirMembership(); };
    d.buildSearchIndex = [] { HistorySearchIndex::shared().buildInBackground(); };
    // Made here rather than by the first capture, whose main-thread turn would otherwise also read
    // the record and write the settings file.
    d.startStatistics = [] { AnalyticsManager::shared(); };
    d.startMonitoring = [] { ClipboardManager::shared().startMonitoring(); };
    d.startVolumeMonitor = [] { VolumeMonitor::shared().start(); };
    d.migrateHistoryCleanup = &AppDelegate::migrateHistoryCleanupIfNeeded;
    d.startCleanupTriggers = [] { ClipboardManager::shared().startCleanupTriggers(); };
    d.startUpdater = [] { UpdaterController::shared(); };
    d.queryAccessibilityTrust = &platform::AccessibilityTrust::query;
    d.promptForAccessibility = &AccessibilityPrompt::show;
    // Three answers: true, false, or nullopt when the fetch failed. One item is enough to tell
    // whether the history is empty, so no more is fetched.
    d.hasHistory = []() -> std::optional<bool> {
        try {
            platform::FetchDescriptor<ClipboardItem> oneItem;
            oneItem.fetchLimit = 1;
            return !ModelContainerProvider::shared().mainContext().fetch(oneItem).empty();
        } catch (const std::exception&) {
            return std::nullopt;
        }
    };
    d.showWelcomeWindow = [](const QString& hotkeyDisplay) { WelcomeWiring::shared().show(hotkeyDisplay); };
    d.makeOverlay = [](AppDelegate& delegate) -> std::unique_ptr<OverlayController> {
        OverlayEnvironment environment = OverlayEnvironment::live();
        // The root view is made later, through the captured reference. That holds because the
        // delegate owns the overlay it passes itself to.
        environment.makeRootView = [&delegate](OverlayWindowPort& window) {
            return ContentViewWiring::makeRootView(window, ContentViewWiring::dependencies(delegate));
        };
        return std::make_unique<OverlayWindowController>(std::move(environment), OverlayDependencies::live());
    };

    d.settings = &UserDefaults::standard();
    d.postNotice = [](const QString& title, const QString& body) { platform::UserNotifications::shared().post(title, body); };
    d.hotKeyRegistrar = [] { return std::make_shared<GlobalHotKeyMonitor>(); };
    d.systemShortcutState = &SystemShortcutState::live;
    d.registerDebugSummon = [](std::function<void()> onSummon) -> std::unique_ptr<QObject> {
        return platform::DebugSummonListener::registerOnSessionBus(std::move(onSummon));
    };

    d.isControlKeyDown = [] { return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::MetaModifier); };
    d.isDemoActive = [] { return sharedDemoMode().isActive(); };
    d.enableDemo = [](DemoScenario scenario) { sharedDemoMode().enable(scenario); };
    d.disableDemo = [] { sharedDemoMode().disable(); };
    d.appearanceMode = [] { return AppearanceManager::shared().mode(); };
    d.setAppearanceMode = [](AppearanceMode mode) { AppearanceManager::shared().applyMode(mode); };

    d.mainContext = []() -> platform::ModelContext& { return ModelContainerProvider::shared().mainContext(); };
    d.saveRecovery = []() -> PersistenceSaveRecovery& { return PersistenceSaveRecovery::shared(); };
    d.presentSaveFailureAlert = &QuitAlerts::runSaveFailure;
    d.presentQuitDisabledAlert = &QuitAlerts::runQuittingTurnedOff;
    d.quit = &QCoreApplication::quit;
    return d;
}

AppDelegate::AppDelegate(QObject* parent)
    : AppDelegate(Dependencies::live(), parent)
{
}

// The later members read d_ and not the parameter, which has been moved from by then, so d_ has to
// be initialized first. makeOverlay gets *this while the constructor is still running: it may keep
// the reference, but must not use the delegate yet.
AppDelegate::AppDelegate(Dependencies dependencies, QObject* parent)
    : QObject(parent)
    , d_(std::move(dependencies))
    , shortcuts_(*d_.settings, {d_.hotKeyRegistrar, d_.systemShortcutState})
    , demoMenu_({d_.isDemoActive, d_.enableDemo, d_.disableDemo, d_.appearanceMode, d_.setAppearanceMode})
    , overlay_(d_.makeOverlay(*this))
{
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationInactive)
            applicationDidResignActive();
    });
}

AppDelegate::~AppDelegate() = default;

AppDelegate* AppDelegate::shared()
{
    return sharedDelegate;
}

UserDefaults& AppDelegate::settings() const
{
    return *d_.settings;
}

// --- Launch ----------------------------------------------------------------------------------

void AppDelegate::applicationDidFinishLaunching()
{
    // Comes before the first side effect, so that the parked launch can run this whole method
    // again without doing a step twice.
    if (parkLaunchIfStoreIsOpening())
        return;
    sharedDelegate = this;
    using platform::TimingLog;
    d_.startWindowCoordinator();
    WindowCloseKeys::install();
    watchSettingsFile();
    watchStoreSpace();
    // Old settings are rewritten before the appearance, capture and overlay steps that follow.
    runEarlySettingsMigrations();
    d_.applyAppearance();
    TimingLog::launchStep("settings and appearance");
    startCapture();
    d_.startUpdater();
    overlay_->setupOverlayPanel();
    TimingLog::launchStep("overlay panel");
    createTrayIcon();
    TimingLog::launchStep("tray icon");
    installShortcutsAndHooks();
    // A click on our tray icon toggles the overlay itself; as an outside click it would first
    // close the overlay that the toggle then opens again.
    overlay_->installOutsideClickMonitor([this] {
        // Without a tray icon, or when the platform reports no valid geometry for it, the answer
        // is false and the click counts as an outside click.
        const QRect icon = trayIcon_ ? trayIcon_->geometry() : QRect();
        return icon.isValid() && icon.contains(QCursor::pos());
    });
    overlay_->observeWorkspace();
    // Has to come before the accessibility prompt, which is skipped when this sets
    // welcomeAtLaunch_.
    decideFirstRunWelcome();
    promptForAccessibilityIfNeeded();
    TimingLog::launchStep("shortcuts, monitors and welcome");
    launchFinished_ = true;
    qCInfo(lcAppDelegate) << "Launch finished: ready";
    // Copies are checked for phone numbers: the matcher's module opens now, beside the main
    // thread, rather than with the first copy.
    QThreadPool::globalInstance()->start(&PhoneNumberDetection::preload);
    // The symbols the overlay's rows and bars draw are read now, in short turns, rather than at
    // the first showing.
    platform::IconTheme::prepareDesigns();
}

bool AppDelegate::parkLaunchIfStoreIsOpening()
{
    if (!d_.isStoreOpening())
        return false;
    // Runs the whole launch again once the store is open; dropped if the user quits instead.
    QPointer<AppDelegate> self(this);
    // The callback holds a weak pointer, since the delegate may be gone by the time the store is
    // open.
    d_.parkLaunch([self] {
        if (self)
            self->applicationDidFinishLaunching();
    });
    qCInfo(lcAppDelegate) << "Launch parked until the store is open";
    return true;
}

void AppDelegate::watchSettingsFile()
{
    // Does nothing without a way to post notices, and a second call keeps the object that is
    // already there.
    if (!d_.postNotice || settingsFileNotices_)
        return;
    settingsFileNotices_ = std::make_unique<SettingsFileNotices>(settings(), d_.postNotice);
    settingsFileNotices_->reportUnreadableFile();
}

void AppDelegate::watchStoreSpace()
{
    if (!d_.saveRecovery || storeSpace_)
        return;
    storeSpace_ = std::make_unique<StoreSpaceWarning>(d_.saveRecovery());
    // The tray icon is made later in the launch. A change before then finds no icon and returns
    // early, and createTrayIcon() refreshes the tooltip itself, so the state is not lost.
    connect(storeSpace_.get(), &StoreSpaceWarning::diskFullChanged, this, &AppDelegate::refreshStatusToolTip);
    if (d_.postNotice)
        storeSpaceNotices_ = std::make_unique<StoreSpaceNotices>(*storeSpace_, d_.postNotice);
}

void AppDelegate::runEarlySettingsMigrations()
{
    SettingsMigrations::migrateAutoPasteDefaultIfNeeded(settings());
    SettingsMigrations::migratePanelDensityIfNeeded(settings());
    SettingsMigrations::migrateOverlaySizeKeysIfNeeded(settings());
}

void AppDelegate::startCapture()
{
    using platform::TimingLog;
    d_.cleanupTempFiles();
    d_.openStore();
    // Set once openStore has returned. Both ways of quitting read it, to avoid asking for a
    // context and a save while the store was not opened by the launch.
    storeOpened_ = true;
    // This upkeep waits for the whole history, while the steps below go on after the first slice.
    // Pinned items are migrated before group membership is reconciled, and the search index is
    // built last, from the result of both.
    d_.whenHistoryLoaded([this] {
        TimingLog::launchStep("rest of the history, in the background");
        d_.migratePinnedToSaved();
        d_.reconcileGroupMembership();
        d_.buildSearchIndex(); // items saved before the index existed
        TimingLog::launchStep("upkeep after the history loaded");
    });
    TimingLog::launchStep("history's first slice");
    d_.startStatistics();
    TimingLog::launchStep("statistics");
    d_.startMonitoring();
    d_.startVolumeMonitor();
    d_.migrateHistoryCleanup();
    d_.startCleanupTriggers();
    TimingLog::launchStep("capture and cleanup");
}

void AppDelegate::migratePinnedToSavedIfNeeded()
{
    // Entered in live() as a plain function with no delegate behind it, so it uses the standard
    // settings instead of settings().
    ClipboardManager::shared().migratePinnedToSavedIfNeeded(platform::UserDefaults::standard());
}

void AppDelegate::migrateHistoryCleanupIfNeeded()
{
    // Stays empty when the fetch throws, which tells the migration "unknown" apart from "no data".
    std::optional<bool> hasExistingData;
    try {
        platform::FetchDescriptor<ClipboardItem> oneItem;
        oneItem.fetchLimit = 1;
        hasExistingData = !ModelContainerProvider::shared().mainContext().fetch(oneItem).empty();
    } catch (const std::exception&) {
        // Tried again at the next launch.
    }
    ClipboardManager::migrateHistoryCleanup(platform::UserDefaults::standard(), hasExistingData);
}

void AppDelegate::createTrayIcon()
{
    trayIcon_ = std::make_unique<QSystemTrayIcon>(TovanIcon::statusIcon());
    // The icon is the context of this connection, so the connection ends with the icon and the
    // lambda does not run on a deleted one.
    connect(&ThemeManager::shared(), &ThemeManager::themeChanged, trayIcon_.get(),
            [this] { trayIcon_->setIcon(TovanIcon::statusIcon()); });
    refreshStatusToolTip();
    // No context menu of its own: StatusNotifierItem hosts would swallow right clicks with it.
    connect(trayIcon_.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        switch (reason) {
        case QSystemTrayIcon::Trigger:
        // Counted as a click of its own: two fast clicks toggle the overlay twice and leave it as
        // it was, just as two slow ones do.
        case QSystemTrayIcon::DoubleClick:  // the second click of two
            handleTrayClick({TrayClick::Button::left, d_.isControlKeyDown()});
            break;
        case QSystemTrayIcon::Context:
            handleTrayClick({TrayClick::Button::right, d_.isControlKeyDown()});
            break;
        default:
            break;
        }
    });
    trayIcon_->show();
}

void AppDelegate::refreshStatusToolTip()
{
    // Can be reached from the disk space signal before the icon exists.
    if (!trayIcon_)
        return;
    // Without a notification service the warning would reach nobody: the tray says it too.
    if (storeSpace_ && storeSpace_->isDiskFull())
        trayIcon_->setToolTip(StoreSpaceWarning::title() + u'\n' + StoreSpaceWarning::body());
    else
        trayIcon_->setToolTip(QStringLiteral("Tovan"));
}

void AppDelegate::installShortcutsAndHooks()
{
    // The global binder exists before the local binder reserves its combination.
    setupHotKey();
    setupDebugSummonHook();
    setupLocalShortcuts();
}

void AppDelegate::promptForAccessibilityIfNeeded()
{
    // The welcome window has its own accessibility step.
    if (welcomeAtLaunch_)
        return;
    QPointer<AppDelegate> self(this);
    // The answer comes through a callback, so the delegate is checked again before it is used. The
    // prompt appears just for a definite "not trusted".
    d_.queryAccessibilityTrust(this, [self](bool trusted) {
        if (self && !trusted)
            self->d_.promptForAccessibility();
    });
}

void AppDelegate::decideFirstRunWelcome()
{
    // Once the flag is stored, later launches stop here and do not query the history.
    if (SettingsKeys::hasCompletedWelcome.read(settings()))
        return;
    // A failed fetch counts as no history: the welcome is shown, and the flag is not written here.
    // Existing history means an earlier use, so the flag is stored and the welcome skipped.
    if (d_.hasHistory().value_or(false)) {
        SettingsKeys::hasCompletedWelcome.write(settings(), true);
        return;
    }
    // Set at once, because the accessibility step reads it in the same launch. The window itself
    // waits for the next turn of the event loop, after the launch has finished its steps.
    welcomeAtLaunch_ = true;
    QPointer<AppDelegate> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->showWelcome();
    });
}

void AppDelegate::showWelcome()
{
    closeOverlay();
    // Before setupHotKey() there may be no binder; the welcome then names the default shortcut
    // instead of the stored one.
    const CustomKeyboardShortcut shortcut =
        hotkeyBinder() ? hotkeyBinder()->store().shortcut(GlobalHotkeyAction::toggleOverlay)
                      : ShortcutActionTraits<GlobalHotkeyAction>::defaultShortcut(GlobalHotkeyAction::toggleOverlay);
    d_.showWelcomeWindow(shortcut.resolvedDisplayName());
}

// --- Overlay ---------------------------------------------------------------------------------

void AppDelegate::toggleOverlay()
{
    overlay_->toggleOverlay();
}

void AppDelegate::closeOverlay()
{
    overlay_->closeOverlay();
}

// --- Tray icon -------------------------------------------------------------------------------

void AppDelegate::handleTrayClick(TrayClick click)
{
    // A left click with the control key held counts as a right click. With the demo menu setting
    // off, both kinds toggle the overlay like a plain click: the menu needs the request and the
    // setting together.
    const bool asksForMenu = click.button == TrayClick::Button::right || click.controlHeld;
    if (asksForMenu && SettingsKeys::demoModeMenu.read(settings())) {
        demoMenu_.show(trayIcon_ ? trayIcon_->geometry() : QRect());
        return;
    }
    toggleOverlay();
}

void AppDelegate::setupDebugSummonHook()
{
    // Off unless the setting is on, so a normal launch registers nothing on the session bus.
    if (!SettingsKeys::debugSummonHook.read(settings()))
        return;
    QPointer<AppDelegate> self(this);
    // A null result means that the registration failed. That is logged and the launch goes on.
    debugSummonHook_ = d_.registerDebugSummon([self] {
        if (self)
            self->toggleOverlay();
    });
    if (debugSummonHook_)
        qCInfo(lcAppDelegate) << "Debug summon hook registered on the session bus";
    else
        qCWarning(lcAppDelegate) << "Debug summon hook could not be registered (no session bus)";
}

// --- Shortcuts -------------------------------------------------------------------------------

void AppDelegate::setupHotKey()
{
    // Checked inside the queued call and not at the key press, because the delegate may be
    // destroyed between the two.
    QPointer<AppDelegate> self(this);
    const bool registered = shortcuts_.bindHotKey([self] {
        // Never inside the key event: the toggle runs on the next turn of the loop.
        QMetaObject::invokeMethod(
            qApp,
            [self] {
                if (!self)
                    return;
                qCInfo(lcAppDelegate) << "Global hotkey pressed";
                self->toggleOverlay();
            },
            Qt::QueuedConnection);
    });

    // Read after bindHotKey(), since this line needs the binder to exist.
    const CustomKeyboardShortcut shortcut = hotkeyBinder()->store().shortcut(GlobalHotkeyAction::toggleOverlay);
    if (registered)
        qCInfo(lcAppDelegate).noquote() << "Global hotkey" << shortcut.resolvedDisplayName() << "registered";
    else if (!shortcut.isUnbound())
        qCWarning(lcAppDelegate).noquote() << "Global hotkey" << shortcut.resolvedDisplayName()
                                           << "could not be registered; the tray icon still opens Tovan";
}

// --- Quitting and reopening ------------------------------------------------------------------

AppDelegate::TerminateReply AppDelegate::applicationShouldTerminate()
{
    // The checks run from cheap to final: store still opening, quitting turned off, then the save.
    // A cancel from one of the first two leaves demo mode and the store untouched.
    if (d_.isStoreOpening())
        return TerminateReply::terminateCancel;
    // A restart passes even when quitting is turned off.
    if (!SettingsKeys::allowQuit.read(settings()) && !isRestarting) {
        d_.presentQuitDisabledAlert();
        return TerminateReply::terminateCancel;
    }
    // Captures held back by demo mode join the history first, so the guarded save covers them.
    if (d_.isDemoActive())
        d_.disableDemo();
    if (saveBeforeQuitting() == SaveOutcome::cancelled) {
        // The restart is off once the save is cancelled. Left set, the flag would let a later
        // ordinary quit slip past the allowQuit check.
        isRestarting = false;
        return TerminateReply::terminateCancel;
    }
    return TerminateReply::terminateNow;
}

bool AppDelegate::requestTermination()
{
    // The event loop is told to quit after the checks agree; false tells the caller that the
    // application keeps running.
    if (applicationShouldTerminate() == TerminateReply::terminateCancel)
        return false;
    d_.quit();
    return true;
}

AppDelegate::SaveOutcome AppDelegate::saveBeforeQuitting()
{
    // Before the launch opened the store nothing can be pending.
    if (!storeOpened_)
        return SaveOutcome::saved;
    PersistenceSaveRecovery& recovery = d_.saveRecovery();
    // Two save alerts never stack.
    if (recovery.isPresenting())
        return SaveOutcome::cancelled;
    // Stays set through the whole loop and is cleared on both ways out. A second quit request that
    // arrives while the alert is up finds it set and is cancelled.
    recovery.setPresenting(true);
    platform::ModelContext& context = d_.mainContext();
    // Each failed save asks the user: true from the alert tries again, false gives up the quit. If
    // the first save fails, the user retries and the second succeeds, the alert was shown once and
    // the result is saved.
    for (;;) {
        try {
            saveBeforeExit(recovery, context);
            recovery.setPresenting(false);
            return SaveOutcome::saved;
        } catch (...) {
            // Recorded by the save path; the user decides below.
        }
        if (!d_.presentSaveFailureAlert()) {
            recovery.setPresenting(false);
            return SaveOutcome::cancelled;
        }
    }
}

bool AppDelegate::applicationShouldHandleReopen()
{
    qCInfo(lcAppDelegate) << "Reopen requested by another launch of Tovan";
    // The overlay never opens on a reopen; only a window session comes back.
    return !d_.restoreWindowOnReopen();
}

void AppDelegate::applicationWillTerminate()
{
    // The cleanup runs once, however often this is called.
    if (terminated_)
        return;
    terminated_ = true;
    d_.terminateWindowCoordinator();
    // Demo mode is normally off by now, as both quitting paths end it before their save. This
    // covers an exit that went through neither.
    if (d_.isDemoActive())
        d_.disableDemo();
    d_.cleanupTempFiles();
    if (AppShortcuts::HotKeyBinder* binder = hotkeyBinder())
        binder->deactivate();
}

void AppDelegate::applicationDidResignActive()
{
    // A global recording must not stay open while another application has the keyboard.
    if (AppShortcuts::HotKeyBinder* binder = hotkeyBinder())
        binder->finishRecording();
}

void AppDelegate::terminateFromSignal()
{
    // Differs from a quit by the user: allowQuit is not consulted, there is a single attempt to
    // save, and no alert is shown.
    qCInfo(lcAppDelegate) << "SIGTERM: saving pending changes and quitting";
    // While the store's opening alert is up there is nothing to save, and quitting ends it.
    if (storeOpened_ && !d_.isStoreOpening()) {
        // As in applicationShouldTerminate(), demo mode ends before the save so that the captures
        // it held back are included.
        if (d_.isDemoActive())
            d_.disableDemo();
        // Nothing thrown by the save may leave this method, or the quit below would be skipped.
        try {
            saveBeforeExit(d_.saveRecovery(), d_.mainContext());
        } catch (...) {
            qCWarning(lcAppDelegate) << "SIGTERM: pending changes could not be saved";
        }
    }
    d_.quit();
}
