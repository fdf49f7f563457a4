#include "Marbletab/App/ContentViewWiring.h"

#include "Chordwell/ShortcutStore.h"
#include "Marbletab/App/AppDelegate.h"
#include "Marbletab/App/AppRestartManager.h"
#include "Marbletab/App/SettingsWindowWiring.h"
#include "Marbletab/App/UpdaterController.h"
#include "Marbletab/Views/Overlay/ActionBarModel.h"

namespace ContentViewWiring {

ContentView::Dependencies dependencies(AppDelegate& delegate)
{
    ContentView::Dependencies d = ContentView::Dependencies::live();
    d.engineAction = [&delegate](const chordwell::KeyEventValue& event) -> std::optional<TovanShortcutAction> {
        if (!delegate.localShortcutEngine())
            return std::nullopt;
        return delegate.localShortcutEngine()->actionFor(event);
    };
    d.shortcutText = [&delegate](TovanShortcutAction action) {
        return ActionBarModel::shortcutText(delegate.localShortcutStore(), action);
    };
    d.openSettings = [&delegate] { SettingsWindowWiring::open(delegate); };
    // Format presets live on the Privacy & Rules tab.
    d.openPresetSettings = [&delegate] { SettingsWindowWiring::open(delegate, QStringLiteral("presets.section")); };
    d.showWelcome = [&delegate] { delegate.showWelcome(); };
    d.checkForUpdates = [] { UpdaterController::shared().checkForUpdates(); };
    d.restart = [] { AppRestartManager::restartApp(); };
    d.quit = [] { AppRestartManager::quit(); };
    return d;
}

} // namespace ContentViewWiring
