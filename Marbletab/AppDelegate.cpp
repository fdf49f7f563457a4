/*
 * Brings the application up in a fixed order: appearance, clipboard capture, tray icon, global
 * hotkey. Capture opens the store and brings the loaded items up to date before it watches for new
 * ones. The tray icon, its menu, the hotkey store and the binder are kept in members, since they
 * must outlast the launch. A hotkey press reaches a handler that queues its work on the event
 * loop.
 */
#include "Marbletab/AppDelegate.h"

#include "Marbletab/Persistence/ModelContainerProvider.h"
#include "Marbletab/Services/ClipboardManager.h"
#include "Marbletab/Utilities/AppearanceManager.h"
#include "Marbletab/Utilities/TempFileWriter.h"
#include "Marbletab/Utilities/VolumeMonitor.h"
#include "Marbletab/Utilities/ThemeManager.h"
#include "Marbletab/Utilities/TovanIcon.h"
#include "Platform/Logging.h"
#include "Platform/Paths.h"
#include "Platform/UserDefaults.h"

#include <QApplication>
#include <QPointer>
#include <QIcon>
#include <QMenu>
#include <QSystemTrayIcon>

TOVAN_LOGGING_CATEGORY(lcAppDelegate, "AppDelegate")

AppDelegate::AppDelegate(QObject* parent)
    : QObject(parent)
{
}

AppDelegate::~AppDelegate() = default;

void AppDelegate::applicationDidFinishLaunching()
{
    AppearanceManager::apply();
    startCapture();
    createStatusItem();
    setupHotKey();
    qCInfo(lcAppDelegate) << "Launch finished";
}

void AppDelegate::startCapture()
{
    // Cleans at both ends of a run, because a crash never reaches aboutToQuit.
    TempFileWriter::cleanup();
    connect(qApp, &QCoreApplication::aboutToQuit, this, [] { TempFileWriter::cleanup(); });
    ModelContainerProvider::shared(); // opens the store, with its alert
    ClipboardManager& clipboard = ClipboardManager::shared();
    // Monitoring starts after loading, migration and reconciliation, so that new copies are not
    // taken in before the existing items are in order.
    clipboard.loadItems();
    migratePinnedToSavedIfNeeded();
    clipboard.reconcileReservoirMembership();
    clipboard.startMonitoring();
    VolumeMonitor::shared().start();
    // Runs before the cleanup triggers start, so that they begin with the migrated settings.
    migrateHistoryCleanupIfNeeded();
    clipboard.startCleanupTriggers();
}

void AppDelegate::migratePinnedToSavedIfNeeded()
{
    ClipboardManager::shared().migratePinnedToSavedIfNeeded(platform::UserDefaults::standard());
}

void AppDelegate::migrateHistoryCleanupIfNeeded()
{
    if (platform::isTestRun())
        return;
    // Holds true when a row came back, false for an empty store and no value when the fetch threw,
    // so a failed fetch is not passed on as an empty history.
    std::optional<bool> hasExistingData;
    try {
        platform::FetchDescriptor<ClipboardItem> oneItem;
        // One row answers whether there is any data, without loading the whole history.
        oneItem.fetchLimit = 1;
        hasExistingData = !ModelContainerProvider::shared().mainContext().fetch(oneItem).empty();
    } catch (const std::exception&) {
        // Tried again at the next launch.
    }
    ClipboardManager::migrateHistoryCleanup(platform::UserDefaults::standard(), hasExistingData);
}

void AppDelegate::createStatusItem()
{
    statusMenu_ = std::make_unique<QMenu>();
    QAction* quit = statusMenu_->addAction(tr("Quit Tovan"));
    connect(quit, &QAction::triggered, qApp, &QApplication::quit);

    statusItem_ = std::make_unique<QSystemTrayIcon>();
    statusItem_->setIcon(TovanIcon::statusIcon());
    // The icon is the connection's context, so theme changes stop reaching the lambda once the
    // icon is destroyed.
    connect(&ThemeManager::shared(), &ThemeManager::themeChanged, statusItem_.get(),
            [this] { statusItem_->setIcon(TovanIcon::statusIcon()); });
    statusItem_->setToolTip(QStringLiteral("Tovan"));
    // The tray icon does not take ownership of the menu, which is why statusMenu_ keeps it.
    statusItem_->setContextMenu(statusMenu_.get());
    statusItem_->show();
}

void AppDelegate::setupHotKey()
{
    using namespace chordwell;
    hotkeyStore_ = std::make_unique<ShortcutStore<GlobalHotkeyAction>>(QStringLiteral("Tovan.GlobalHotkey"),
                                                                       platform::UserDefaults::standard());
    // Shared with the binder, because this function asks the monitor below whether the
    // registration worked.
    auto monitor = std::make_shared<GlobalHotKeyMonitor>();
    auto binder = std::make_unique<GlobalHotkeyBinder<GlobalHotkeyAction>>(
        *hotkeyStore_, monitor, ShortcutPolicy::globalHotkey(), SystemShortcutState::live());
    // A press can still be queued when the delegate is destroyed; the pointer is then null and the
    // queued call does nothing.
    QPointer<AppDelegate> self(this);
    binder->setHandler(
        [self] {
            // Never inside the key event: the toggle runs on the next turn of the loop.
            QMetaObject::invokeMethod(
                qApp,
                [self] {
                    if (self)
                        qCInfo(lcAppDelegate) << "Global hotkey pressed";
                },
                Qt::QueuedConnection);
        },
        GlobalHotkeyAction::toggleOverlay);
    // Activated after the handler is set, so the first press already finds it.
    binder->activate();
    hotkeyBinder_ = std::move(binder);

    const CustomKeyboardShortcut shortcut = hotkeyStore_->shortcut(GlobalHotkeyAction::toggleOverlay);
    const quint32 id = GlobalHotkeyBinder<GlobalHotkeyAction>::hotKeyID(GlobalHotkeyAction::toggleOverlay);
    // A failed registration is logged as a warning only when a shortcut is bound; an unbound one
    // has nothing to register and passes silently.
    if (monitor->isRegistered(id))
        qCInfo(lcAppDelegate).noquote() << "Global hotkey" << shortcut.resolvedDisplayName() << "registered";
    else if (!shortcut.isUnbound())
        qCWarning(lcAppDelegate).noquote() << "Global hotkey" << shortcut.resolvedDisplayName()
                                           << "could not be registered; the status item still opens Tovan";
}
