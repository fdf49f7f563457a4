/*
 * Launches an AppDelegate on live dependencies, once per process, over a store filled beforehand,
 * and gives tests access to its overlay. launch() seeds the store, silences some launch steps and,
 * if asked, lets the caller adjust the content view's dependencies before the view is made. The
 * other accessors start from the launched delegate, so launch() has to come first.
 */
#include "AssembledShell.h"

#include "Marbletab/App/ContentViewWiring.h"
#include "Marbletab/OverlayWindow/OverlayEnvironment.h"
#include "Marbletab/OverlayWindow/OverlayPanel.h"
#include "Marbletab/OverlayWindow/OverlayWindowController.h"
#include "Marbletab/Persistence/ModelContainerProvider.h"
#include "Marbletab/Views/Overlay/ContentView.h"
#include "Platform/ObjectStore/ModelContainer.h"
#include "Platform/ObjectStore/ModelContext.h"

namespace assembled {

namespace {

AppDelegate* launched = nullptr;

void seed(const std::vector<Seed>& history)
{
    platform::ModelContainer container(ModelContainerProvider::schema(), ModelContainerProvider::storeURL());
    platform::ModelContext& context = container.mainContext();
    // Starts an hour back and moves on a second per entry, so later entries are newer: three
    // entries are 3600, 3599 and 3598 seconds old.
    QDateTime time = QDateTime::currentDateTimeUtc().addSecs(-3600);
    for (const Seed& entry : history) {
        auto item = std::make_shared<ClipboardItem>(QUuid::createUuid(), entry.content, entry.type, time);
        item->setTags(entry.tags);
        context.insert(item);
        time = time.addSecs(1);
    }
    context.save();
}

} // namespace

AppDelegate& launch(const std::vector<Seed>& history, std::function<void(ContentView::Dependencies&)> adjust)
{
    // A later call gets the first delegate, and its history and adjustments are ignored.
    if (launched)
        return *launched;
    // The seeding container is local to seed() and gone before the delegate is created.
    seed(history);
    AppDelegate::Dependencies d = AppDelegate::Dependencies::live();
    if (adjust)
        d.makeOverlay = [adjust](AppDelegate& delegate) -> std::unique_ptr<OverlayController> {
            OverlayEnvironment environment = OverlayEnvironment::live();
            environment.makeRootView = [&delegate, adjust](OverlayWindowPort& window) {
                ContentView::Dependencies dependencies = ContentViewWiring::dependencies(delegate);
                adjust(dependencies);
                return ContentViewWiring::makeRootView(window, std::move(dependencies));
            };
            return std::make_unique<OverlayWindowController>(std::move(environment), OverlayDependencies::live());
        };
    // The steps get empty functions, because calling a std::function that holds nothing throws.
    for (std::function<void()>* step :
         {&d.cleanupTempFiles, &d.migratePinnedToSaved, &d.reconcileGroupMembership, &d.buildSearchIndex,
          &d.startMonitoring, &d.startVolumeMonitor, &d.migrateHistoryCleanup, &d.startCleanupTriggers})
        *step = [] {};
    // No accessibility prompt over the windows under test.
    d.promptForAccessibility = [] {};
    d.isStoreOpening = [] { return false; };
    launched = new AppDelegate(std::move(d));
    launched->applicationDidFinishLaunching();
    return *launched;
}

OverlayWindowController& overlay()
{
    // The cast throws std::bad_cast if the overlay is of another type.
    return dynamic_cast<OverlayWindowController&>(launched->overlay());
}

OverlayPanel& panel()
{
    return *overlay().overlayPanel();
}

ContentView& content()
{
    return *panel().findChild<ContentView*>();
}

} // namespace assembled
