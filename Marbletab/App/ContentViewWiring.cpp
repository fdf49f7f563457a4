/*
 * Connects the overlay's content view to the rest of the application. It starts from the view's
 * live dependencies and replaces those that need the delegate, another window or the restart code,
 * then builds the root view from the result. Most entries are lambdas that look up their target
 * when called; those that use the delegate hold a reference, so it must outlive the view.
 */
#include "Marbletab/App/ContentViewWiring.h"

#include "Chordwell/ShortcutStore.h"
#include "Marbletab/App/AppDelegate.h"
#include "Marbletab/App/AppRestartManager.h"
#include "Marbletab/App/SettingsWindowWiring.h"
#include "Marbletab/App/TovanHelp.h"
#include "Marbletab/App/UpdaterController.h"
#include "Marbletab/Views/Library/GroupManagementWindowController.h"
#include "Marbletab/Views/Library/SmartListManagementView.h"
#include "Marbletab/Views/Library/SnippetsView.h"
#include "Marbletab/Views/Statistics/AnalyticsWindowController.h"
#include "Platform/UserDefaults.h"

namespace ContentViewWiring {

ContentView::Dependencies dependencies(AppDelegate& delegate)
{
    // The live set comes first; assigned later, it would wipe out the entries below.
    ContentView::Dependencies d = ContentView::Dependencies::live();
    d.engineAction = [&delegate](const chordwell::KeyEventValue& event) -> std::optional<TovanShortcutAction> {
        // The engine is looked up for each event, so the view may be wired before the local
        // shortcuts are bound; until then no key maps to an action.
        if (!delegate.localShortcutEngine())
            return std::nullopt;
        return delegate.localShortcutEngine()->actionFor(event);
    };
    d.shortcut = [&delegate](TovanShortcutAction action) {
        if (const auto* store = delegate.localShortcutStore())
            return store->shortcut(action);
        // Before the store exists, the view gets the action's default combination instead of none.
        return chordwell::ShortcutActionTraits<TovanShortcutAction>::defaultShortcut(action);
    };
    // Help and the statistics open above the overlay, which stays; the settings window takes
    // its place.
    d.openHelp = [] { TovanHelp::show(); };
    d.openSettings = [&delegate] { SettingsWindowWiring::open(delegate); };
    // Format presets live on the Privacy & Rules tab.
    d.openPresetSettings = [&delegate] { SettingsWindowWiring::open(delegate, QStringLiteral("presets.section")); };
    d.showWelcome = [&delegate] { delegate.showWelcome(); };
    d.showAnalytics = [] { AnalyticsWindowController::shared().show(); };
    d.checkForUpdates = [](QWidget* window) { UpdaterController::shared().checkForUpdates(window); };
    // The lambda is needed to apply the default argument; live dependencies are thus built afresh
    // at each restart, and likewise for quitting below.
    d.restart = [] { AppRestartManager::restartApp(); };
    d.quit = [] { AppRestartManager::quit(); };
    // The callback is taken by value and moved on, so the group window can hold it after this call
    // returns.
    d.showGroupManagement = [](int pendingAddCount, std::function<void(const QUuid&)> onGroupCreated) {
        GroupManagementWindowController::shared().show(pendingAddCount, std::move(onGroupCreated));
    };
    d.presentSnippets = [](QWidget* parent) -> QWidget* { return SnippetsView::present(parent); };
    d.presentSmartListManagement = [](QWidget* parent) -> QWidget* { return SmartListManagementView::present(parent); };
    // The overlay is built after the delegate follows the saves (see its launch steps).
    d.storeSpace = delegate.storeSpaceWarning();
    return d;
}

// Hands back a raw pointer and keeps none, so the caller has to see to the view's lifetime.
ContentView* makeRootView(OverlayWindowPort& window, ContentView::Dependencies dependencies)
{
    auto* view = new ContentView(window, nullptr, platform::UserDefaults::standard(), std::move(dependencies));
    // Adding the action to the widget lets a shortcut it carries work there; QWidget::addAction()
    // does not take ownership of it.
    view->addAction(TovanHelp::action());
    return view;
}

} // namespace ContentViewWiring
