/*
 * Builds an AppDelegate whose surroundings are played by one Shell. The hooks from dependencies()
 * capture that Shell: many go through note(), which writes the call order to one list, while
 * others count, keep their arguments or answer from fields the test sets. The fields are read at
 * call time, so a test can change an answer after makeDelegate(). The Shell must therefore stay in
 * place and outlive each delegate made from it.
 */
#include "AppTestSupport.h"

#include "Marbletab/Persistence/ModelContainerProvider.h"
#include "Platform/ObjectStore/ModelContext.h"


#include <gtest/gtest.h>

namespace apptest {

void spinEventLoop(int ms)
{
    testsupport::letTimePass(ms);
}

// Opening again replaces the container, so references from an earlier call no longer hold. The new
// container is built before the old one is released, and both use the same file. Autosave is off,
// so the main context does not save on its own while a test runs.
platform::ModelContainer& Shell::openStore(platform::ModelContainerOptions options)
{
    container = std::make_unique<platform::ModelContainer>(ModelContainerProvider::schema(),
                                                           dir.filePath(QStringLiteral("marbletab.store")), options);
    container->mainContext().setAutosaveEnabled(false);
    return *container;
}

void Shell::note(const QString& call)
{
    // The hook runs first, so it sees `calls` without the present entry and can look at the state
    // just before the step.
    if (beforeCall)
        beforeCall(call);
    calls << call;
}

AppDelegate::Dependencies Shell::dependencies()
{
    // Makes a hook for steps without arguments or result. Only the pointer to the name is
    // captured, so the name has to be a string literal.
    auto record = [this](const char* name) { return [this, name] { note(QString::fromLatin1(name)); }; };
    AppDelegate::Dependencies d;
    d.isStoreOpening = [this] { return storeOpening; };
    d.parkLaunch = [this](std::function<void()> work) {
        note(QStringLiteral("parkLaunch"));
        // The work is kept and not run; the test resumes the launch by calling `parked`.
        parked = std::move(work);
    };
    d.startWindowCoordinator = record("startWindowCoordinator");
    d.terminateWindowCoordinator = record("terminateWindowCoordinator");
    d.restoreWindowOnReopen = [this] {
        note(QStringLiteral("restoreWindowOnReopen"));
        return false;
    };
    d.applyAppearance = record("applyAppearance");
    d.cleanupTempFiles = record("cleanupTempFiles");
    // Only noted: the container is not opened here but by openStore() or the first use of
    // mainContext.
    d.openStore = record("openStore");
    d.whenHistoryLoaded = [this](std::function<void()> work) {
        note(QStringLiteral("whenHistoryLoaded"));
        // Runs the work at once, so its steps are noted right after this one.
        work();
    };
    d.migratePinnedToSaved = record("migratePinnedToSaved");
    d.reconcileGroupMembership = record("reconcileGroupMembership");
    d.buildSearchIndex = record("buildSearchIndex");
    d.startStatistics = record("startStatistics");
    d.startMonitoring = record("startMonitoring");
    d.startVolumeMonitor = record("startVolumeMonitor");
    d.migrateHistoryCleanup = record("migrateHistoryCleanup");
    d.startCleanupTriggers = record("startCleanupTriggers");
    d.startUpdater = record("startUpdater");
    d.queryAccessibilityTrust = [this](QObject*, std::function<void(bool)> done) {
        note(QStringLiteral("queryAccessibilityTrust"));
        done(trusted);
    };
    d.promptForAccessibility = record("promptForAccessibility");
    d.hasHistory = [this] {
        note(QStringLiteral("hasHistory"));
        return hasHistory;
    };
    d.showWelcomeWindow = [this](const QString& text) {
        note(QStringLiteral("showWelcomeWindow"));
        welcomeTexts << text;
    };
    d.makeOverlay = [this](AppDelegate&) {
        // The overlay reports into the same list, which keeps its calls in order with the
        // delegate's.
        return std::make_unique<RecordingOverlay>([this](const QString& call) { note(call); });
    };

    d.settings = &settings;
    d.postNotice = [this](const QString& title, const QString& body) { notices << title + u'\n' + body; };
    d.hotKeyRegistrar = [this] { return hotKeys; };
    d.systemShortcutState = [] { return chordwell::SystemShortcutState::live(); };
    d.registerDebugSummon = [this](std::function<void()> onSummon) -> std::unique_ptr<QObject> {
        ++summonRegistrations;
        summon = std::move(onSummon);
        return std::make_unique<QObject>();
    };

    d.isControlKeyDown = [] { return false; };
    d.isDemoActive = [this] { return demoActive; };
    d.enableDemo = [this](DemoScenario scenario) { enabledScenarios.push_back(scenario); };
    d.disableDemo = record("disableDemo");
    d.appearanceMode = [this] { return appearance; };
    d.setAppearanceMode = [this](AppearanceMode mode) { appearance = mode; };

    d.mainContext = [this]() -> platform::ModelContext& {
        if (!container)
            openStore();
        return container->mainContext();
    };
    d.saveRecovery = [this]() -> PersistenceSaveRecovery& { return recovery; };
    d.presentSaveFailureAlert = [this] {
        ++saveAlertsShown;
        if (saveAlertAnswers.empty()) {
            ADD_FAILURE() << "unexpected save-failure alert";
            return false;
        }
        // Answers are used up from the front: with {false, true} the first alert gets false, the
        // second true, and a third fails the test.
        const bool answer = saveAlertAnswers.front();
        saveAlertAnswers.erase(saveAlertAnswers.begin());
        return answer;
    };
    d.presentQuitDisabledAlert = [this] { ++quitDisabledAlertsShown; };
    d.quit = [this] { ++quits; };
    return d;
}

std::unique_ptr<AppDelegate> Shell::makeDelegate()
{
    return std::make_unique<AppDelegate>(dependencies());
}

} // namespace apptest
