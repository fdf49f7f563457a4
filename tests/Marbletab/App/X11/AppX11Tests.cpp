// The whole application: the real tovan binary started on the private X server, as a user would.
#include "TempAppStore.h"

#include "Marbletab/Persistence/ModelContainerProvider.h"
#include "Platform/AccessibilityTrust.h"
#include "Platform/ObjectStore/ModelContext.h"
#include "Platform/Paths.h"
#include "Platform/UserDefaults.h"
#include "support/TovanProcess.h"
#include "support/WaitUntil.h"

#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>


// Xlib last: its macros clash with the headers above.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#undef Bool
#undef None
#undef Status

namespace {

// A slow, shared machine: generous limits, never fixed sleeps.
constexpr int kLaunchMs = 60000;
using testsupport::kPatienceMs;
using testsupport::waitUntil;

using Tovan = TovanProcess;

// XTest from a client of its own.
void pressSuperShiftV()
{
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    const KeyCode keys[] = {XKeysymToKeycode(display, XK_Super_L), XKeysymToKeycode(display, XK_Shift_L),
                            XKeysymToKeycode(display, XK_v)};
    for (KeyCode key : keys)
        XTestFakeKeyEvent(display, key, 1, 0);
    for (auto it = std::rbegin(keys); it != std::rend(keys); ++it)
        XTestFakeKeyEvent(display, *it, 0, 0);
    XSync(display, 0);
    XCloseDisplay(display);
}

int run(const QString& program, const QStringList& arguments, QByteArray* output = nullptr)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(kPatienceMs)) {
        process.kill();
        process.waitForFinished();
        return -1;
    }
    if (output)
        *output = process.readAllStandardOutput().trimmed();
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

// Answers the store's alert from the keyboard once it has the focus.
void answerStoreAlert(const QString& key)
{
    ASSERT_TRUE(waitUntil(
        [] {
            QByteArray name;
            return run("xdotool", {"getactivewindow", "getwindowname"}, &name) == 0 && name == "Tovan";
        }));
    ASSERT_EQ(run("xdotool", {"key", key}), 0);
}

void removeStore()
{
    for (const char* suffix : {"", "-wal", "-shm"})
        QFile::remove(ModelContainerProvider::storeURL() + QLatin1String(suffix));
}

// Something that is not a store where the store should be.
void writeGarbageStore()
{
    QFile garbage(ModelContainerProvider::storeURL());
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write(QByteArray(4096, 'x'));
}

int historyCount()
{
    platform::ModelContainer container(ModelContainerProvider::schema(), ModelContainerProvider::storeURL());
    return container.mainContext().fetchCount<ClipboardItem>();
}

class App : public testing::Test {
protected:
    void SetUp() override
    {
        // Every test starts without a store and without settings.
        removeStore();
        QFile::remove(platform::Paths::settingsFile());
    }

    static void setSetting(const QString& key, const QVariant& value)
    {
        platform::UserDefaults(platform::Paths::settingsFile()).set(key, value);
    }

    static void fillHistory(int count)
    {
        platform::ModelContainer container(ModelContainerProvider::schema(), ModelContainerProvider::storeURL());
        platform::ModelContext& context = container.mainContext();
        for (int i = 0; i < count; ++i)
            context.insert(makeItem(QStringLiteral("history item %1").arg(i)));
        context.save();
    }
};

} // namespace

TEST_F(App, LaunchesOnAnEmptyStoreAnswersTheHotKeyAndHandsASecondLaunchOver)
{
    Tovan tovan;
    ASSERT_TRUE(tovan.waitForLog("Launch finished: ready", kLaunchMs)) << tovan.log().toStdString();
    EXPECT_TRUE(tovan.log().contains("Global hotkey Super+Shift+V registered")) << tovan.log().toStdString();

    pressSuperShiftV();
    EXPECT_TRUE(tovan.waitForLog("toggleOverlay")) << tovan.log().toStdString();

    Tovan second;
    ASSERT_TRUE(second.waitForExit(kLaunchMs));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0) << second.log().toStdString();
    EXPECT_FALSE(second.log().contains("Launch finished"));
    EXPECT_TRUE(tovan.waitForLog("Reopen requested by another launch")) << tovan.log().toStdString();

    tovan.terminate();
    ASSERT_TRUE(tovan.waitForExit());
    EXPECT_EQ(tovan.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(tovan.exitCode(), 0);
}

// The timing line a user sends with a report of a slow hot key runs from the key's X event, not
// from its handler: a press that waited for a busy main thread counts the wait. Stopped while the
// hot key is pressed, the app handles it only once it runs again.
TEST_F(App, TheHotKeysTimingLineCountsTheWaitBeforeItWasHandled)
{
    qputenv("TOVAN_TIMING_LOG", "1");
    Tovan tovan;
    qunsetenv("TOVAN_TIMING_LOG");
    ASSERT_TRUE(tovan.waitForLog("Launch finished: ready", kLaunchMs)) << tovan.log().toStdString();

    ASSERT_EQ(::kill(pid_t(tovan.pid()), SIGSTOP), 0);
    pressSuperShiftV();
    QElapsedTimer stopped;
    stopped.start();
    // The main thread is held here, as a long piece of work would hold it.
    testsupport::letTimePass(1500);
    const qint64 held = stopped.elapsed();
    ASSERT_EQ(::kill(pid_t(tovan.pid()), SIGCONT), 0);

    const QRegularExpression line(QStringLiteral("Timing: hot key to painted ([0-9.]+) ms \\(handled after ([0-9.]+) ms\\)"));
    ASSERT_TRUE(waitUntil([&] { return line.match(tovan.log()).hasMatch(); })) << tovan.log().toStdString();
    const QRegularExpressionMatch timing = line.match(tovan.log());
    EXPECT_GE(timing.captured(1).toDouble(), double(held)) << timing.captured(0).toStdString();
    EXPECT_GE(timing.captured(2).toDouble(), double(held)) << timing.captured(0).toStdString();
}

TEST_F(App, ALargeHistorySurvivesSigtermAndTheNextStart)
{
    fillHistory(10000);
    {
        Tovan tovan;
        ASSERT_TRUE(tovan.waitForLog("Launch finished: ready", kLaunchMs)) << tovan.log().toStdString();

        // A copy made while it runs is captured and saved.
        const QString copied = QStringLiteral("copied while a large history is loaded");
        QGuiApplication::clipboard()->setText(copied);
        EXPECT_TRUE(waitUntil([] { return historyCount() == 10001; })) << tovan.log().toStdString();

        tovan.terminate();
        ASSERT_TRUE(tovan.waitForExit());
        EXPECT_EQ(tovan.exitCode(), 0);
        EXPECT_TRUE(tovan.log().contains("SIGTERM"));
    }
    {
        Tovan again;
        ASSERT_TRUE(again.waitForLog("Launch finished: ready", kLaunchMs)) << again.log().toStdString();
        EXPECT_FALSE(again.log().contains("couldn’t open")) << again.log().toStdString();
        again.terminate();
        ASSERT_TRUE(again.waitForExit());
    }
    EXPECT_EQ(historyCount(), 10001);
}

TEST_F(App, TheLaunchWaitsForTheStoreAlertAndIsDroppedWhenTheUserQuits)
{
    // Not a store: the opening alert asks to retry or quit.
    writeGarbageStore();
    {
        Tovan tovan;
        ASSERT_TRUE(tovan.waitForLog("Launch parked until the store is open", kLaunchMs)) << tovan.log().toStdString();
        // Retry once the file is out of the way: the launch runs from its first step.
        QFile::remove(ModelContainerProvider::storeURL());
        answerStoreAlert("Return");
        EXPECT_TRUE(tovan.waitForLog("Launch finished: ready", kLaunchMs)) << tovan.log().toStdString();
        tovan.terminate();
        ASSERT_TRUE(tovan.waitForExit());
    }

    removeStore();
    writeGarbageStore();
    {
        Tovan tovan;
        ASSERT_TRUE(tovan.waitForLog("Launch parked until the store is open", kLaunchMs)) << tovan.log().toStdString();
        answerStoreAlert("Escape");
        ASSERT_TRUE(tovan.waitForExit());
        EXPECT_EQ(tovan.exitCode(), 0);
        EXPECT_FALSE(tovan.log().contains("Launch finished")) << tovan.log().toStdString();
        EXPECT_FALSE(tovan.log().contains("Global hotkey")) << tovan.log().toStdString();
    }
}

TEST_F(App, ASettingsFileNestedTooDeepIsKeptAsideAndTheAppStarts)
{
    const QString settings = platform::Paths::settingsFile();
    QDir().mkpath(QFileInfo(settings).path());
    {
        QFile file(settings);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(500'000, '['));
    }
    Tovan tovan;
    ASSERT_TRUE(tovan.waitForLog("Launch finished: ready", kLaunchMs)) << tovan.log().toStdString();
    const QStringList keptAside = QDir(QFileInfo(settings).path())
                                      .entryList({QFileInfo(settings).fileName() + QStringLiteral(".corrupt-*")});
    ASSERT_EQ(keptAside.size(), 1);
    EXPECT_EQ(QFileInfo(QFileInfo(settings).dir().filePath(keptAside[0])).size(), 500'000);
    tovan.terminate();
    ASSERT_TRUE(tovan.waitForExit());
    EXPECT_EQ(tovan.exitCode(), 0);
    QFile::remove(QFileInfo(settings).dir().filePath(keptAside[0]));
}

TEST_F(App, TheDebugSummonHookIsOnTheSessionBusOnlyWhileItsSettingIsOn)
{
    const QStringList summon{"--session", "--print-reply", "--dest=com.kestrelworks.Tovan",
                             "/com/kestrelworks/Tovan/debug", "com.kestrelworks.Tovan.debug.summon"};
    // Off when absent, and when stored as a value of another type.
    for (const QVariant& off : {QVariant(), QVariant(QStringLiteral("yes"))}) {
        setSetting("debugSummonHook", off);
        Tovan tovan;
        ASSERT_TRUE(tovan.waitForLog("Launch finished: ready", kLaunchMs)) << tovan.log().toStdString();
        EXPECT_NE(run("dbus-send", summon), 0) << off.toString().toStdString();
        tovan.terminate();
        ASSERT_TRUE(tovan.waitForExit());
        EXPECT_FALSE(tovan.log().contains("toggleOverlay"));
    }
    setSetting("debugSummonHook", true);
    {
        Tovan tovan;
        ASSERT_TRUE(tovan.waitForLog("Launch finished: ready", kLaunchMs)) << tovan.log().toStdString();
        // The name is taken without waiting; it may come a moment after "ready".
        EXPECT_TRUE(waitUntil([&] { return run("dbus-send", summon) == 0; }));
        EXPECT_TRUE(tovan.waitForLog("toggleOverlay")) << tovan.log().toStdString();
        tovan.terminate();
        ASSERT_TRUE(tovan.waitForExit());
    }
}

TEST(AccessibilityTrust, ReadsAndTurnsOnTheAccessibilityBusWithoutWaiting)
{
    auto trusted = [] {
        std::optional<bool> answer;
        QObject context;
        platform::AccessibilityTrust::query(&context, [&](bool value) { answer = value; });
        EXPECT_FALSE(answer.has_value());  // answered later, on the event loop
        EXPECT_TRUE(waitUntil([&] { return answer.has_value(); }));
        return answer.value_or(false);
    };
    const auto setEnabled = [](bool on) {
        return run("dbus-send", {"--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
                                 "org.freedesktop.DBus.Properties.Set", "string:org.a11y.Status", "string:IsEnabled",
                                 on ? "variant:boolean:true" : "variant:boolean:false"});
    };
    const bool before = trusted();

    ASSERT_EQ(setEnabled(false), 0);
    EXPECT_FALSE(trusted());
    platform::AccessibilityTrust::requestTrust();
    EXPECT_TRUE(waitUntil([&] { return trusted(); }));

    setEnabled(before);
}
