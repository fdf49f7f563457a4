/*
 * Fills the welcome window's dependencies from application-wide services and keeps one controller
 * for the process. The hotkey entries look up the shortcut store each time they are called, so
 * they follow the delegate's state then and not when dependencies() ran.
 */
#include "Marbletab/App/WelcomeWiring.h"

#include "Marbletab/App/AppDelegate.h"
#include "Marbletab/App/TovanHelp.h"
#include "Marbletab/Views/Common/WelcomePresentationCoordinator.h"
#include "Platform/UserDefaults.h"
#include "Platform/WindowSystem.h"

#include <QSystemTrayIcon>

namespace WelcomeWiring {

namespace {

// Null until both the delegate and its hotkey binder exist, so callers must test the result.
chordwell::ShortcutStore<GlobalHotkeyAction>* globalShortcuts()
{
    AppDelegate* delegate = AppDelegate::shared();
    return delegate && delegate->hotkeyBinder() ? &delegate->hotkeyBinder()->store() : nullptr;
}

} // namespace

WelcomeWindowController::Dependencies dependencies()
{
    WelcomeWindowController::Dependencies d;
    d.view.settings = &platform::UserDefaults::standard();
    d.view.currentHotkey = []() -> std::optional<QString> {
        if (auto* store = globalShortcuts())
            return store->shortcut(GlobalHotkeyAction::toggleOverlay).resolvedDisplayName();
        return std::nullopt;
    };
    // The connection ends with the receiver. Without a store at the time of the call, none is
    // made.
    d.view.observeHotkey = [](QObject* receiver, std::function<void()> changed) {
        if (auto* store = globalShortcuts())
            QObject::connect(store, &chordwell::ObservableObject::changed, receiver, std::move(changed));
    };
    d.view.isTrayAvailable = &QSystemTrayIcon::isSystemTrayAvailable;
    d.view.accessibility = AccessibilityCheck::Dependencies::live();
    d.view.openHelp = [] { TovanHelp::show(QStringLiteral("welcome")); };
    d.coordinator = &WelcomePresentationCoordinator::shared();
    d.activate = &platform::WindowSystem::bringToFront;
    // A QAction's shortcut works only in windows that hold the action, so the shared one is added
    // here too.
    d.prepareWindow = [](QWidget* window) { window->addAction(TovanHelp::action()); };
    return d;
}

WelcomeWindowController& shared()
{
    static auto* controller = new WelcomeWindowController(dependencies());
    return *controller;
}

} // namespace WelcomeWiring
