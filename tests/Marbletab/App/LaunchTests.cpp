// The launch: every step in its order, parked while the store opens and run again from the top,
// the first-run welcome and the accessibility prompt (only when no welcome window is shown).
#include "AppTestSupport.h"

#include "Marbletab/App/StoreSpaceNotices.h"
#include "Marbletab/Persistence/StoreSpaceWarning.h"
#include "Marbletab/Models/ClipboardItem.h"
#include "Platform/ObjectStore/ModelContext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSystemTrayIcon>

#include <gtest/gtest.h>

using namespace apptest;

namespace {

const QStringList kLaunchOrder{
    "startWindowCoordinator",
    "applyAppearance",
    "cleanupTempFiles",
    "openStore",
    "whenHistoryLoaded",
    "migratePinnedToSaved",
    "reconcileGroupMembership",
    "buildSearchIndex",
    "startStatistics",
    "startMonitoring",
    "startVolumeMonitor",
    "migrateHistoryCleanup",
    "startCleanupTriggers",
    "startUpdater",
    "setupOverlayPanel",
    "installOutsideClickMonitor",
    "observeWorkspace",
    "hasHistory", // an empty store: the welcome window comes and asks for accessibility itself
};

} // namespace

TEST(Launch, RunsEveryStepInItsOrder)
{
    Shell shell;
    shell.settings.set(QStringLiteral("debugSummonHook"), true);
    auto delegate = shell.makeDelegate();

    // What exists when a step runs shows where the delegate's own steps fall.
    std::map<QString, QStringList> seen;
    auto snapshot = [&](const QString& step) {
        QStringList state;
        if (shell.settings.contains(QStringLiteral("didMigratePanelDensity_v1")))
            state << "early migrations";
        if (AppDelegate::shared() == delegate.get())
            state << "shared";
        if (delegate->trayIcon())
            state << "tray icon";
        if (shell.hotKeys->isRegistered(1))
            state << "hot key";
        if (shell.summonRegistrations)
            state << "summon hook";
        if (delegate->localShortcutBinder())
            state << "local shortcuts";
        seen[step] = state;
    };
    shell.beforeCall = [&](const QString& step) {
        if (!seen.count(step))
            snapshot(step);
    };

    delegate->applicationDidFinishLaunching();

    EXPECT_EQ(shell.calls, kLaunchOrder);
    EXPECT_TRUE(delegate->isLaunchFinished());
    EXPECT_EQ(seen["applyAppearance"], (QStringList{"early migrations", "shared"}));
    EXPECT_EQ(seen["setupOverlayPanel"], (QStringList{"early migrations", "shared"}));
    EXPECT_EQ(seen["installOutsideClickMonitor"],
              (QStringList{"early migrations", "shared", "tray icon", "hot key", "summon hook", "local shortcuts"}));
    ASSERT_NE(delegate->trayIcon(), nullptr);
    EXPECT_EQ(delegate->trayIcon()->toolTip(), QStringLiteral("Tovan"));
}

TEST(Launch, TellsOnceOfASettingsFileItCouldNotReadOrWrite)
{
    Shell shell;
    const QString file = shell.settings.filePath();
    {
        QFile damaged(file);
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
        damaged.write("{\"excludedApps\": [\"KeePassXC\"");
    }
    shell.settings.reload();
    ASSERT_TRUE(shell.settings.lastQuarantinedFile());
    auto delegate = shell.makeDelegate();
    delegate->applicationDidFinishLaunching();
    ASSERT_EQ(shell.notices.size(), 1);
    EXPECT_TRUE(shell.notices[0].startsWith(QStringLiteral("Tovan couldn’t read your settings\n")));
    EXPECT_TRUE(shell.notices[0].contains(*shell.settings.lastQuarantinedFile())) << "it names the kept file";

    // A settings file that cannot be replaced: told at the first failed write, not at each.
    QFile::remove(file);
    ASSERT_TRUE(QDir().mkpath(file));
    shell.settings.set(QStringLiteral("privacyMode"), true);
    shell.settings.set(QStringLiteral("showInMenuBar"), false);
    ASSERT_EQ(shell.notices.size(), 2);
    EXPECT_TRUE(shell.notices[1].startsWith(QStringLiteral("Tovan couldn’t save your settings\n")));

    // A change that would make a file the next launch refuses is not written: told once too.
    QDir().rmdir(file);
    shell.settings.set(QStringLiteral("linkPreviewCache"), QByteArray(4 * 1024 * 1024, 'x'));
    shell.settings.set(QStringLiteral("clipboardStatistics"), QByteArray(4 * 1024 * 1024, 'y'));
    ASSERT_EQ(shell.notices.size(), 3);
    EXPECT_TRUE(shell.notices[2].startsWith(QStringLiteral("Tovan didn’t save a change to its settings\n")));
    EXPECT_FALSE(shell.settings.contains(QStringLiteral("linkPreviewCache")));
}

TEST(Launch, TellsWhenTheStoreDiskIsFullAndWhenSavingWorksAgainInANoticeAndTheTrayIconsTooltip)
{
    Shell shell;
    platform::ModelContainer& container = shell.openStore();
    platform::ModelContext& context = container.mainContext();
    auto delegate = shell.makeDelegate();
    delegate->applicationDidFinishLaunching();
    shell.notices.clear();
    const auto copy = [&](const QString& content) {
        context.insert(std::make_shared<ClipboardItem>(QUuid::createUuid(), content, ContentType::text));
        return shell.recovery.flush(context);
    };
    ASSERT_TRUE(copy(QStringLiteral("saved")));
    const QSystemTrayIcon& tray = *delegate->trayIcon();
    EXPECT_EQ(tray.toolTip(), QStringLiteral("Tovan"));

    // Full: told at the first failed save, not at each; the copies wait in memory. Without a
    // notification service nobody would read the notice: the tray icon's tooltip says it too.
    container.setMaxPageCount(container.pageCount());
    EXPECT_FALSE(copy(QString(200'000, QLatin1Char('a'))));
    EXPECT_FALSE(copy(QString(200'000, QLatin1Char('b'))));
    ASSERT_EQ(shell.notices.size(), 1);
    EXPECT_TRUE(shell.notices[0].startsWith(StoreSpaceWarning::title() + u'\n'));
    EXPECT_EQ(tray.toolTip(), StoreSpaceWarning::title() + u'\n' + StoreSpaceWarning::body());

    // Room again: the next save writes them, and says so once.
    container.setMaxPageCount(1'000'000);
    EXPECT_TRUE(copy(QStringLiteral("after")));
    EXPECT_TRUE(copy(QStringLiteral("later")));
    ASSERT_EQ(shell.notices.size(), 2);
    EXPECT_TRUE(shell.notices[1].startsWith(StoreSpaceNotices::savedAgainTitle() + u'\n'));
    EXPECT_EQ(tray.toolTip(), QStringLiteral("Tovan"));
    EXPECT_EQ(context.fetch(platform::FetchDescriptor<ClipboardItem>{.includePendingChanges = false}).size(), 5u);

    // Another failure is no full disk: nothing said, and nothing when it passes; a full disk
    // later is told again.
    container.setFailNextWrites(1);
    EXPECT_FALSE(copy(QStringLiteral("injected")));
    EXPECT_TRUE(copy(QStringLiteral("fine")));
    EXPECT_EQ(shell.notices.size(), 2);
    container.setMaxPageCount(container.pageCount());
    EXPECT_FALSE(copy(QString(200'000, QLatin1Char('c'))));
    ASSERT_EQ(shell.notices.size(), 3);
    EXPECT_TRUE(shell.notices[2].startsWith(StoreSpaceWarning::title() + u'\n'));
}

TEST(Launch, IsParkedWhileTheStoreOpensAndRunsAgainFromTheFirstStep)
{
    Shell shell;
    shell.storeOpening = true;
    auto delegate = shell.makeDelegate();

    delegate->applicationDidFinishLaunching();
    EXPECT_EQ(shell.calls, (QStringList{"parkLaunch"}));
    EXPECT_FALSE(delegate->isLaunchFinished());
    EXPECT_EQ(delegate->trayIcon(), nullptr);
    EXPECT_TRUE(shell.hotKeys->live.empty());
    ASSERT_TRUE(shell.parked);

    // A second launch while still opening replaces the parked one.
    delegate->applicationDidFinishLaunching();
    EXPECT_EQ(shell.calls.count("parkLaunch"), 2);

    shell.storeOpening = false;
    shell.calls.clear();
    std::exchange(shell.parked, {})();
    EXPECT_EQ(shell.calls, kLaunchOrder);
    EXPECT_TRUE(delegate->isLaunchFinished());

    // A parked launch whose delegate is gone does nothing.
    shell.storeOpening = true;
    delegate->applicationDidFinishLaunching();
    delegate.reset();
    shell.calls.clear();
    std::exchange(shell.parked, {})();
    EXPECT_TRUE(shell.calls.isEmpty());
}

TEST(Launch, ASettingsFileKeptAsideIsReportedOnceAndTheDefaultsApply)
{
    Shell shell;
    {
        QFile file(shell.settings.filePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(500'000, '['));
    }
    shell.settings.reload(); // as at startup: the nested file is moved aside unread
    ASSERT_TRUE(shell.settings.lastQuarantinedFile().has_value());
    auto delegate = shell.makeDelegate();

    const QString keptAs = QFileInfo(*shell.settings.lastQuarantinedFile()).fileName();

    delegate->applicationDidFinishLaunching();
    ASSERT_EQ(shell.notices.size(), 1);
    EXPECT_TRUE(shell.notices[0].contains(keptAs)) << shell.notices[0].toStdString();
    EXPECT_TRUE(delegate->isLaunchFinished());
    EXPECT_TRUE(shell.settings.boolValue(QStringLiteral("autoPasteOnEnter"))) << "the defaults were seeded afresh";

    // The next start reads the fresh file and has nothing to report.
    shell.settings.reload();
    EXPECT_FALSE(shell.settings.lastQuarantinedFile().has_value());
}

TEST(Launch, FirstRunShowsTheWelcomeOnlyWithoutHistory)
{
    struct Case {
        const char* name;
        bool completed;
        std::optional<bool> hasHistory;
        bool welcome;
        bool completedAfter;
    };
    const Case cases[] = {
        {"empty store", false, false, true, false},
        {"unreadable store", false, std::nullopt, true, false},
        {"existing history", false, true, false, true},
        {"welcome done", true, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Shell shell;
        if (c.completed)
            shell.settings.set(QStringLiteral("hasCompletedWelcome"), true);
        shell.hasHistory = c.hasHistory;
        auto delegate = shell.makeDelegate();
        delegate->applicationDidFinishLaunching();
        // The welcome comes on a later turn of the event loop, after the launch finished.
        EXPECT_FALSE(shell.calls.contains("showWelcomeWindow"));
        spinEventLoop();
        EXPECT_EQ(shell.calls.contains("showWelcomeWindow"), c.welcome);
        EXPECT_EQ(shell.calls.contains("hasHistory"), !c.completed);
        EXPECT_EQ(shell.settings.boolValue(QStringLiteral("hasCompletedWelcome")), c.completedAfter);
        if (c.welcome) {
            // The overlay closes first; the text is the stored global shortcut's.
            EXPECT_EQ(shell.calls.mid(shell.calls.size() - 2), (QStringList{"closeOverlay", "showWelcomeWindow"}));
            EXPECT_EQ(shell.welcomeTexts, QStringList{"Super+Shift+V"});
        }
    }
}

TEST(Launch, WelcomeNamesTheStoredGlobalShortcutOrTheDefaultBeforeTheHotKeyExists)
{
    Shell shell;
    auto delegate = shell.makeDelegate();
    delegate->showWelcome();
    EXPECT_EQ(shell.welcomeTexts, QStringList{"Super+Shift+V"});

    delegate->setupHotKey();
    ASSERT_TRUE(delegate->hotkeyBinder()->commit(
        chordwell::CustomKeyboardShortcut::withUSDisplayName(9, chordwell::Modifier::alt | chordwell::Modifier::ctrl),
        GlobalHotkeyAction::toggleOverlay));
    delegate->showWelcome();
    EXPECT_EQ(shell.welcomeTexts.last(), QStringLiteral("Ctrl+Alt+V"));
}

TEST(Launch, PromptsForAccessibilityOnlyWhenUntrustedWithoutTheWelcome)
{
    struct Case {
        bool trusted;
        bool welcome;
        bool asked;
        bool prompted;
    };
    const Case cases[] = {
        {false, false, true, true},
        {true, false, true, false},
        {false, true, false, false}, // the welcome window's own step asks
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "trusted " << c.trusted << ", welcome " << c.welcome);
        Shell shell;
        shell.trusted = c.trusted;
        shell.hasHistory = !c.welcome;
        auto delegate = shell.makeDelegate();
        delegate->applicationDidFinishLaunching();
        EXPECT_EQ(shell.calls.contains("queryAccessibilityTrust"), c.asked);
        EXPECT_EQ(shell.calls.contains("promptForAccessibility"), c.prompted);
        spinEventLoop();
        EXPECT_EQ(shell.calls.contains("showWelcomeWindow"), c.welcome);
    }
}
