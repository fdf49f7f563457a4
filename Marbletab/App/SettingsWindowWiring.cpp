/*
 * Assembles the services that the settings panes call and keeps at most one settings window.
 * dependencies() starts from the views' live set and replaces the entries that need the delegate,
 * help or the updater; open() steers the shared router and then has the presenter's callback build
 * the window if there is none. The two statics are shared by the whole process without a lock, so
 * calls belong on the GUI thread. The lambdas hold the delegate by reference, so it has to outlive
 * them.
 */
#include "Marbletab/App/SettingsWindowWiring.h"

#include "Marbletab/App/AppDelegate.h"
#include "Marbletab/App/TovanHelp.h"
#include "Marbletab/App/UpdaterController.h"
#include "Marbletab/Views/Settings/SettingsRouter.h"
#include "Marbletab/Views/Settings/SettingsSearchIndex.h"
#include "Marbletab/Views/Settings/SettingsWindow.h"
#include "Marbletab/Views/Settings/SettingsWindowPresenter.h"
#include "Platform/UserDefaults.h"

#include <QPointer>

#include <utility>

namespace SettingsWindowWiring {

namespace {

// Turns null by itself when the closed window is deleted, which is how open() knows to build
// another.
QPointer<SettingsWindow> current;
bool tabRestored = false;

} // namespace

SettingsPanes::Dependencies dependencies(AppDelegate& delegate)
{
    SettingsPanes::Dependencies d = SettingsPanes::Dependencies::live();
    d.about.openHelp = [] { TovanHelp::show(); };
    d.about.showWelcome = [&delegate] { delegate.showWelcome(); };
    d.about.checkForUpdates = [] { UpdaterController::shared().checkForUpdates(); };
    d.about.canCheckForUpdates = [] { return UpdaterController::shared().canCheckForUpdates(); };
    // The receiver is the connection's context, so the callback stops with it. The signal's bool
    // is dropped; a listener that needs the state asks canCheckForUpdates.
    d.about.observeUpdater = [](QObject* receiver, std::function<void()> changed) {
        QObject::connect(&UpdaterController::shared(), &UpdaterController::canCheckForUpdatesChanged, receiver,
                         [changed = std::move(changed)] { changed(); });
    };
    // The help texts name the shortcuts as they are bound now.
    d.overlay.toggleChromeShortcut = [&delegate, fallback = d.overlay.toggleChromeShortcut] {
        // The store is looked up at each call because it can be null; the text then comes from the
        // live() entry.
        auto* store = delegate.localShortcutStore();
        return store ? store->shortcut(TovanShortcutAction::toggleChrome).resolvedDisplayName() : fallback();
    };
    // The capture copies the old function before the assignment replaces it, so fallback() reaches
    // that one and not this lambda again.
    d.overlay.behaviorShortcuts.keepOpen = [&delegate, fallback = d.overlay.behaviorShortcuts.keepOpen] {
        auto* store = delegate.localShortcutStore();
        return store ? store->shortcut(TovanShortcutAction::toggleKeepOpen).resolvedDisplayName() : fallback();
    };
    d.overlay.behaviorShortcuts.summon = [&delegate, fallback = d.overlay.behaviorShortcuts.summon] {
        auto* binder = delegate.hotkeyBinder();
        return binder ? binder->store().shortcut(GlobalHotkeyAction::toggleOverlay).resolvedDisplayName() : fallback();
    };
    d.overlay.applyOverlayHeight = [&delegate] { delegate.overlay().applyOverlayHeight(); };
    d.keyboard.hotkeyBinder = [&delegate] { return delegate.hotkeyBinder(); };
    d.keyboard.localShortcutBinder = [&delegate] { return delegate.localShortcutBinder(); };
    d.keyboard.syncReservedGlobalHotkey = [&delegate] { delegate.syncReservedGlobalHotkey(); };
    return d;
}

void open(AppDelegate& delegate, const std::optional<QString>& anchor)
{
    delegate.closeOverlay();
    // The router is steered before the window is requested, so a new window is built on a router
    // already at its place.
    SettingsRouter& router = SettingsRouter::shared();
    // The tab of the last session, once, before anything steers the router.
    if (!std::exchange(tabRestored, true))
        SettingsWindow::restoreRememberedTab(router, platform::UserDefaults::standard());
    // An anchor that matches no entry id leaves the router where it was, and the window still
    // opens.
    if (anchor) {
        for (const SettingsIndexEntry& entry : SettingsSearchIndex::staticEntries()) {
            if (entry.id == *anchor)
                router.openResult(entry);
        }
    }
    SettingsWindowPresenter::shared().requestPresentation([&delegate, &router] {
        if (current)
            return;
        current = new SettingsWindow(dependencies(delegate), router, platform::UserDefaults::standard(),
                                     SettingsWindowPresenter::shared());
        // A closed window goes; the next opening makes a new one, so nothing transient survives.
        current->setAttribute(Qt::WA_DeleteOnClose);
    });
}

SettingsWindow* window()
{
    return current;
}

} // namespace SettingsWindowWiring
