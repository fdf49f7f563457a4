/*
 * Supplies the replaced services that settings tests run against, and the means to watch the glow
 * behind a control. Fixture's constructor builds the importer, analytics and demo controller over
 * its own members; panes() then wires those, with counters and recorders, into the dependencies a
 * settings view takes. KeyboardBinders adds the shortcut binders through attach(), called on the
 * result of panes() before a view is built from it. The callbacks capture the fixture or the
 * binders by address, so both must outlive any view using them.
 */
#include "SettingsTestSupport.h"

#include "Marbletab/Persistence/ImportMerge.h"
#include "Marbletab/Themes/ThemeManager.h"
#include "Marbletab/Views/Settings/SettingsHighlight.h"

#include <QApplication>
#include <QEvent>
#include <QTimeZone>

namespace settingstest {

// Searches the control's whole window for the glow whose id equals the control's anchor, and
// returns null if there is none.
SettingsHighlight* glowOf(QWidget* control)
{
    for (auto* glow : control->window()->findChildren<SettingsHighlight*>())
        if (glow->id() == SettingsHighlight::anchor(control))
            return glow;
    return nullptr;
}

LitGlows::LitGlows()
{
    // Installed on the application, the filter sees paint events of every widget, including glows
    // created after the watch began.
    qApp->installEventFilter(this);
}

bool LitGlows::wasLit(QWidget* control) const
{
    // Looks up the glow the control has now. Null is never inserted, so a control without a glow
    // reads as not lit.
    return lit_.contains(glowOf(control));
}

bool LitGlows::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Paint)
        if (auto* glow = qobject_cast<SettingsHighlight*>(watched); glow && glow->opacity() > 0.2)
            lit_.insert(glow);
    // Returning false lets the event go on to its widget; the filter only records.
    return false;
}

void spin(int ms)
{
    testsupport::letTimePass(ms);
}

Fixture::Fixture()
{
    importer = std::make_unique<HistoryImport>(HistoryImport::Dependencies{
        .readExport = [this](const QString&) {
            // With no importedFile set, the reader answers with an empty result and the error "not
            // wired", so a test that forgot the file sees a failed import.
            return std::make_pair(importedFile, importedFile ? QString() : QStringLiteral("not wired"));
        },
        .runInBackground = [](std::function<void()> work) { work(); },
        .beginMerge = [this](ClipboardExport data) { return std::make_unique<ImportMerge>(std::move(data), history, library); },
        .reloadHistory = [] {},
        .sliceBudget = std::chrono::milliseconds(0),
    });
    tools.writeExport = []() -> std::pair<std::optional<DataTools::Written>, QString> { return {std::nullopt, QStringLiteral("not wired")}; };
    analytics = std::make_unique<AnalyticsManager>(AnalyticsManager::Dependencies{
        .settings = &defaults,
        .now = [this] { return now; },
        .timeZone = [] { return QTimeZone::utc(); },
        .firstDayOfWeek = [] { return Qt::Monday; },
    });
    // Demo mode reads and replaces demoList through these two callbacks, so tests can inspect the
    // list directly.
    demo = std::make_unique<DemoModeController>(DemoModeController::Dependencies{
        .items = [this] { return demoList; },
        .setItems = [this](DemoModeController::ItemList items) { demoList = std::move(items); },
        .ingestBufferedCaptures = [](const std::vector<DemoModeController::ItemPtr>&) {},
        .syncChangeCount = [] {},
        .factory = DemoDataFactory(),
    });
}

SettingsPanes::Dependencies Fixture::panes()
{
    SettingsPanes::Dependencies d;
    d.general.settings = &defaults;
    d.keyboard.settings = &defaults;
    d.general.launchAtLogin.isRegistered = [this] { return registered; };
    // The call is counted even when registerError makes it fail; `registered` then keeps its old
    // value.
    d.general.launchAtLogin.registerItem = [this]() -> std::optional<QString> {
        ++registerCalls;
        if (registerError)
            return registerError;
        registered = true;
        return std::nullopt;
    };
    d.general.launchAtLogin.unregisterItem = [this]() -> std::optional<QString> {
        ++unregisterCalls;
        registered = false;
        return std::nullopt;
    };
    d.general.launchAtLogin.print = [this](const QString& line) { printed << line; };
    d.general.cleanup.settings = &defaults;
    d.general.cleanup.now = [this] { return now; };
    d.general.cleanup.countSweepable = [this](const QDateTime& cutoff, QObject*, std::function<void(std::optional<qint64>)> done) {
        // The cutoff is noted before the answer, so a test can check it while the count is still
        // held back in pendingCount.
        cutoffs << cutoff;
        if (deferCount)
            pendingCount = std::move(done);
        else
            done(count);
    };
    // This is a copy: changes to `tools` after panes() do not reach the panes already made.
    d.general.dataTools.tools = tools;
    // With neither deferChoice nor chosenFile set, `chosen` is never called.
    d.general.dataTools.chooseImportFile = [this](QWidget*, std::function<void(const QString&)> chosen) {
        if (deferChoice)
            pendingChoice = std::move(chosen);
        else if (chosenFile)
            chosen(*chosenFile);
    };
    // The panes borrow the importer, analytics and demo controller as raw pointers; the fixture
    // keeps ownership.
    d.general.dataTools.importer = importer.get();
    d.general.dataTools.linkPreviews = nullptr;
    d.general.dataTools.analytics = analytics.get();
    d.general.demoTools.controller = demo.get();
    d.general.demoTools.currentAppearance = [this] { return appearance; };
    d.general.demoTools.applyAppearance = [this](DemoCaptureAppearance chosen) {
        appearance = chosen;
        appliedAppearances << chosen;
    };
    d.about.info = {QStringLiteral("2.1"), QStringLiteral("57")};
    d.about.openHelp = [this] { ++helpOpened; };
    d.about.showWelcome = [this] { ++welcomeShown; };
    d.about.checkForUpdates = [this] { ++updateChecks; };
    d.about.canCheckForUpdates = [this] { return canCheck; };
    d.about.openURL = [this](const QUrl& url) { openedURLs << url; };
    d.overlay.settings = &defaults;
    d.overlay.themes = &ThemeManager::shared();
    d.overlay.toggleChromeShortcut = [this] { return chromeShortcut; };
    d.overlay.behaviorShortcuts = {[this] { return summonShortcut; }, [this] { return keepOpenShortcut; }};
    d.overlay.applyOverlayHeight = [this] { ++heightApplied; };
    d.pasteSettings = &defaults;
    d.rulesPrivacy.settings = &defaults;
    d.rulesPrivacy.library = &library;
    d.rulesPrivacy.excludedApps.runningApplications = [this] { return runningApps; };
    // Off the main thread in the app; at once here.
    d.rulesPrivacy.excludedApps.runInBackground = [](std::function<void()> work) { work(); };
    return d;
}

KeyboardBinders::KeyboardBinders(platform::UserDefaults& defaults)
    : localStore(QStringLiteral("Tovan.localShortcuts"), defaults)
    , local(localStore, &engine, chordwell::ShortcutPolicy::localAccelerator(), chordwell::SystemShortcutState::live())
    , globalStore(QStringLiteral("Tovan.GlobalHotkey"), defaults)
    , global(globalStore, hotKeys, chordwell::ShortcutPolicy::globalHotkey(), chordwell::SystemShortcutState::live())
{
    global.setHandler([] {}, GlobalHotkeyAction::toggleOverlay);
    global.activate();
    // Reserves a global combination already in the settings from the start, before any change
    // triggers a sync.
    syncReservedGlobalHotkey();
}

void KeyboardBinders::attach(SettingsPanes::Dependencies& panes)
{
    panes.keyboard.hotkeyBinder = [this] { return &global; };
    panes.keyboard.localShortcutBinder = [this] { return &local; };
    panes.keyboard.syncReservedGlobalHotkey = [this] {
        // Counts only syncs asked for through the panes; the constructor's own call leaves `syncs`
        // at 0.
        ++syncs;
        syncReservedGlobalHotkey();
    };
}

void KeyboardBinders::syncReservedGlobalHotkey()
{
    // Works on a copy of the local policy and empties its reserved list first, so repeated syncs
    // replace the old combination instead of piling up. If the global shortcut is unbound, the
    // list stays empty and the combination is free for local actions again.
    chordwell::ShortcutPolicy policy = local.policy();
    policy.reserved.clear();
    const chordwell::CustomKeyboardShortcut stored = globalStore.shortcut(GlobalHotkeyAction::toggleOverlay);
    if (!stored.isUnbound())
        policy.reserved.push_back({stored, QStringLiteral("Show clipboard history")});
    local.setPolicy(std::move(policy));
}

} // namespace settingstest
