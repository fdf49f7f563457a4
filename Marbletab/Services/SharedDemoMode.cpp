/*
 * Builds the one demo mode controller on the first call and hands it callbacks that reach
 * ClipboardManager::shared() each time they run. The controller is created with new and not
 * deleted here, so the returned reference stays valid until the process ends.
 */
#include "Marbletab/Services/SharedDemoMode.h"

#include "Marbletab/Services/ClipboardManager.h"
#include "Marbletab/Services/DemoMode/DemoModeController.h"

DemoModeController& sharedDemoMode()
{
    static auto* instance = new DemoModeController({
        .items = [] { return ClipboardManager::shared().items(); },
        .setItems = [](DemoModeController::ItemList items) { ClipboardManager::shared().setItems(std::move(items)); },
        .ingestBufferedCaptures =
            [](const std::vector<DemoModeController::ItemPtr>& captures) {
                ClipboardManager::shared().ingestBufferedCaptures(captures);
            },
        .syncChangeCount = [] { ClipboardManager::shared().syncChangeCountToPasteboard(); },
        .factory = DemoDataFactory(),
    });
    return *instance;
}
