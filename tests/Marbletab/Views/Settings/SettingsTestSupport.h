#pragma once

#include "Chordwell/GlobalHotkeyBinder.h"
#include "FakeHotKeys.h"
#include "Marbletab/Persistence/PersistenceSaveRecovery.h"
#include "Marbletab/Persistence/SnippetManager.h"
#include "Marbletab/Persistence/StorageManager.h"
#include "Marbletab/Services/DemoMode/DemoModeController.h"
#include "Marbletab/Services/HistoryImport.h"
#include "Marbletab/Services/Statistics/AnalyticsManager.h"
#include "Marbletab/Views/Settings/SettingsPanes.h"
#include "Marbletab/Views/Settings/SettingsRouter.h"
#include "Platform/UserDefaults.h"
#include "TempAppStore.h"
#include "support/WaitUntil.h"

#include <QDateTime>
#include <QObject>
#include <QSet>
#include <QTemporaryDir>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class QWidget;
class SettingsHighlight;

namespace settingstest {

using testsupport::waitUntil;
void spin(int ms = 20);
// The glow behind an anchored control.
SettingsHighlight* glowOf(QWidget* control);

// Whether a control's glow was painted lit since the watch began. A pulse is lit for half a
// second: a test that only looks at the glow's opacity now and then misses it on a busy machine.
class LitGlows : public QObject {
public:
    LitGlows();
    bool wasLit(QWidget* control) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QSet<const QObject*> lit_;
};

// A settings window's world with every service replaced: a temporary settings domain, a router
// of its own, and recorders for the login item, the cleanup count, the data tools and the About
// tab's entries.
struct Fixture {
    QTemporaryDir dir;
    platform::UserDefaults defaults{dir.filePath(QStringLiteral("settings.json"))};
    SettingsRouter router;

    // The login item.
    bool registered = false;
    int registerCalls = 0;
    int unregisterCalls = 0;
    std::optional<QString> registerError;
    QStringList printed;

    // The cleanup count: answered at once with `count` unless `deferCount` holds the answer back
    // in `pendingCount`.
    QDateTime now = QDateTime(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);
    std::optional<qint64> count = 0;
    bool deferCount = false;
    std::function<void(std::optional<qint64>)> pendingCount;
    QList<QDateTime> cutoffs;

    // The data tools: the file the chooser picks at once, or, with `deferChoice`, the chooser's
    // answer held back in `pendingChoice`; an importer that reads `importedFile` from any path
    // (nothing when unset) and merges it into the fixture's store a record a slice.
    std::optional<QString> chosenFile;
    bool deferChoice = false;
    std::function<void(const QString&)> pendingChoice;
    std::optional<ClipboardExport> importedFile;
    DataTools::Dependencies tools;

    // The usage totals the data tools show and reset.
    std::unique_ptr<AnalyticsManager> analytics;

    // The About tab.
    int helpOpened = 0;
    int welcomeShown = 0;
    int updateChecks = 0;
    bool canCheck = true;
    QList<QUrl> openedURLs;

    // The demo tools: demo mode over a list in memory, and the application's appearance.
    DemoModeController::ItemList demoList;
    std::unique_ptr<DemoModeController> demo;
    DemoCaptureAppearance appearance = DemoCaptureAppearance::system;
    QList<DemoCaptureAppearance> appliedAppearances;
    // The library store, on a temporary store file, without the built-in rules and presets.
    TempStore store;
    std::unique_ptr<platform::ModelContainer> container = store.open();
    int saveFailures = 0;
    PersistenceSaveRecovery recovery{{}, [this](platform::ModelContext&) { ++saveFailures; }};
    SnippetManager library{&container->mainContext(), &recovery};
    StorageManager history{&container->mainContext(), &recovery};
    // After the store it merges into: an import cut off by the test's end lets go of the store's
    // search index before the store goes.
    std::unique_ptr<HistoryImport> importer;

    // The running applications the excluded-apps picker lists.
    std::vector<platform::RunningApp> runningApps;

    // The overlay's shortcut texts and height requests.
    QString chromeShortcut = QStringLiteral("Alt+Ctrl+T");
    QString summonShortcut = QStringLiteral("Super+Shift+V");
    QString keepOpenShortcut = QStringLiteral("Ctrl+Alt+K");
    int heightApplied = 0;

    Fixture();
    SettingsPanes::Dependencies panes();
};

// The app's two shortcut binders over the fixture's settings, with a fake hot-key registry: the
// global one active with a handler, the local one reserving the stored global combination as the
// app does after each change of it.
struct KeyboardBinders {
    explicit KeyboardBinders(platform::UserDefaults& defaults);
    // Fills the Keyboard tab's entries with these binders.
    void attach(SettingsPanes::Dependencies& panes);
    void syncReservedGlobalHotkey();

    chordwell::ShortcutStore<TovanShortcutAction> localStore;
    chordwell::ShortcutEngine<TovanShortcutAction> engine{localStore};
    chordwell::ShortcutBinder<TovanShortcutAction> local;
    chordwell::ShortcutStore<GlobalHotkeyAction> globalStore;
    std::shared_ptr<FakeHotKeys> hotKeys = std::make_shared<FakeHotKeys>();
    chordwell::GlobalHotkeyBinder<GlobalHotkeyAction> global;
    int syncs = 0;
};

} // namespace settingstest
