// The settings window in the real tovan under the private X server: opened from the overlay with
// Ctrl+, and driven by keys alone, its "Show notifications" switch takes effect in the running
// app at once (a fake notification service on the private session bus sees the notices), and
// "Launch at login" writes and removes the autostart entry. Settings search leads to controls
// that are shown only inside a closed group or under another choice, and a click there works.
#include "Marbletab/Models/ClipboardStatistics.h"
#include "Platform/Paths.h"
#include "Platform/UserDefaults.h"
#include "DesktopDriver.h"
#include "X11TestSupport.h"
#include "support/TovanProcess.h"

#include <QDBusConnection>
#include <QFile>
#include <QProcess>
#include <QFileInfo>
#include <QStandardPaths>

#include <gtest/gtest.h>

using namespace x11test;

namespace {

// A slow, shared machine: generous limits, never fixed sleeps.
constexpr int kLaunchMs = 60000;
constexpr int kShortMs = 15000;
// The window title as the desktop shows it, with the application's name.
const QString kSettingsTitle = QStringLiteral("Settings — Tovan");

class NotificationServer : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    QStringList bodies;

public Q_SLOTS:
    uint Notify(const QString&, uint, const QString&, const QString&, const QString& body, const QStringList&,
                const QVariantMap&, int)
    {
        bodies << body;
        return uint(bodies.size());
    }
    QStringList GetCapabilities() { return {QStringLiteral("body")}; }
};

// The key as the running app stored it.
std::optional<bool> storedFlag(const QString& key)
{
    return platform::UserDefaults(platform::Paths::settingsFile()).storedBool(key);
}

std::optional<QString> storedText(const QString& key)
{
    return platform::UserDefaults(platform::Paths::settingsFile()).string(key);
}

QString autostartEntry()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/autostart/com.marbletab.app.desktop");
}

class SettingsInTheRunningApp : public desktop::AppOnTheDesktop {
protected:
    void SetUp() override
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        ASSERT_TRUE(bus.isConnected()) << "the private session bus is missing";
        ASSERT_TRUE(bus.registerService(QStringLiteral("org.freedesktop.Notifications")));
        ASSERT_TRUE(bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &server,
                                       QDBusConnection::ExportAllSlots));
        ASSERT_NO_FATAL_FAILURE(freshProfile(false));
        QFile::remove(autostartEntry());
        // Notifications start switched off.
        platform::UserDefaults(platform::Paths::settingsFile()).set(QStringLiteral("enableNotifications"), false);

        ASSERT_NO_FATAL_FAILURE(launch());
        ASSERT_TRUE(desktop::copyIntoHistory({"first copied line", "second copied line", "third copied line"}, xclip_));
    }

    void TearDown() override
    {
        AppOnTheDesktop::TearDown();
        QDBusConnection::sessionBus().unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
        QDBusConnection::sessionBus().unregisterService(QStringLiteral("org.freedesktop.Notifications"));
    }

    // The hot key; returns once the overlay is shown.
    void openOverlay()
    {
        ASSERT_TRUE(desktop::openOverlay(*tovan_));
        ASSERT_TRUE(waitUntil([&] { return desktop::activeWindowName() != kSettingsTitle; }, kShortMs))
            << "the settings window kept the keyboard";
    }

    // Ctrl+, in the overlay; returns once the settings window has the keyboard.
    void openSettingsFromTheOverlay()
    {
        ASSERT_TRUE(desktop::key(QStringLiteral("ctrl+comma")));
        ASSERT_TRUE(waitUntil([] { return desktop::activeWindowName() == kSettingsTitle; }, kShortMs))
            << "active: " << desktop::activeWindowName().toStdString() << "\n" << log();
    }

    // A click into the search field, the query, and a click on its hit named `hit`.
    void chooseHit(const QString& query, const QString& hit)
    {
        desktop::AccessibilityTree tree;
        std::optional<QRect> field;
        ASSERT_TRUE(waitUntil([&] { return (field = tree.findInActiveWindow(tovan_->pid(), QStringLiteral("Search Settings"))).has_value(); }, kShortMs));
        ASSERT_TRUE(desktop::clickAt(field->center()));
        ASSERT_TRUE(desktop::typeText(query));
        std::optional<QRect> row;
        ASSERT_TRUE(waitUntil([&] { return (row = tree.findInActiveWindow(tovan_->pid(), hit)).has_value(); }, kShortMs))
            << "no hit " << hit.toStdString();
        ASSERT_TRUE(desktop::clickAt(row->center()));
    }

    // Ctrl+F, the query, Return: the hit's control has the keyboard; Space switches it.
    void toggleBySearch(const QString& query)
    {
        ASSERT_TRUE(desktop::key(QStringLiteral("ctrl+f")));
        ASSERT_TRUE(desktop::typeText(query));
        ASSERT_TRUE(desktop::key(QStringLiteral("Return")));
        ASSERT_TRUE(desktop::key(QStringLiteral("space")));
    }

    NotificationServer server;
};

} // namespace

TEST_F(SettingsInTheRunningApp, ShowNotificationsTakesEffectWithoutARestart)
{
    // Off: a deletion in the overlay posts nothing.
    openOverlay();
    ASSERT_TRUE(desktop::key(QStringLiteral("ctrl+BackSpace")));
    ASSERT_TRUE(waitUntil([] { return desktop::historyCount() == 2; }, kShortMs)) << log();
    EXPECT_FALSE(waitUntil([&] { return !server.bodies.isEmpty(); }, 1500)) << server.bodies.join(u'|').toStdString();

    // Ctrl+, in the overlay, still open after the deletion.
    openSettingsFromTheOverlay();
    toggleBySearch(QStringLiteral("notif"));
    ASSERT_TRUE(waitUntil([] { return storedFlag(QStringLiteral("enableNotifications")) == true; }, kShortMs)) << log();

    // On: the next deletion is announced by the desktop.
    openOverlay();
    ASSERT_TRUE(desktop::key(QStringLiteral("ctrl+BackSpace")));
    ASSERT_TRUE(waitUntil([&] { return !server.bodies.isEmpty(); }, kShortMs)) << log();
    EXPECT_TRUE(server.bodies.front().startsWith(QLatin1String("Deleted"))) << server.bodies.front().toStdString();
}

TEST_F(SettingsInTheRunningApp, TheOverlayAndTheSettingsWindowCarryTovansIcon)
{
    openOverlay();
    const quint64 overlay = desktop::activeWindow();
    openSettingsFromTheOverlay();
    const quint64 settings = desktop::activeWindow();
    for (const quint64 window : {overlay, settings}) {
        QProcess xprop;
        xprop.start(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(window), QStringLiteral("_NET_WM_ICON")});
        ASSERT_TRUE(xprop.waitForFinished(10'000)) << "xprop did not answer";
        const QByteArray icon = xprop.readAllStandardOutput();
        // Without one the window manager shows a generic icon; xprop draws each image it holds
        // ("Icon (16 x 16):"), the app icon's smallest among them.
        EXPECT_TRUE(icon.startsWith("_NET_WM_ICON(CARDINAL) =")) << window << ": " << icon.left(120).toStdString();
        EXPECT_TRUE(icon.contains("Icon (16 x 16)") || icon.contains("16, 16,")) << window;
    }
}

TEST_F(SettingsInTheRunningApp, LaunchAtLoginWritesTheAutostartEntryAndRemovesIt)
{
    openOverlay();
    openSettingsFromTheOverlay();
    toggleBySearch(QStringLiteral("launch at"));
    ASSERT_TRUE(waitUntil([] { return QFile::exists(autostartEntry()); }, kShortMs)) << log();
    QFile entry(autostartEntry());
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    const QByteArray program = QFile::encodeName(QFileInfo(QStringLiteral(TOVAN_BINARY)).canonicalFilePath());
    EXPECT_TRUE(entry.readAll().contains(QByteArray("\nExec=\"" + program + "\"\n")));

    // Space again, on the same switch, which still has the keyboard.
    ASSERT_TRUE(desktop::key(QStringLiteral("space")));
    EXPECT_TRUE(waitUntil([] { return !QFile::exists(autostartEntry()); }, kShortMs)) << log();
}

// The statistics record as the app saved it.
std::optional<ClipboardStatistics> storedStatistics()
{
    const std::optional<QByteArray> bytes =
        platform::UserDefaults(platform::Paths::settingsFile()).data(QStringLiteral("clipboardStatistics"));
    if (!bytes)
        return std::nullopt;
    auto decoded = ClipboardStatistics::decodeFromSettings(*bytes);
    if (!decoded)
        return std::nullopt;
    return decoded.value();
}

TEST_F(SettingsInTheRunningApp, ResetStatisticsIsFoundInItsClosedGroupAndItsButtonResetsThem)
{
    openOverlay();
    openSettingsFromTheOverlay();
    // The hit opens "Data & maintenance…", whose button is then on screen with the three copies
    // counted above it.
    chooseHit(QStringLiteral("reset stat"), QStringLiteral("Reset Statistics"));
    desktop::AccessibilityTree tree;
    std::optional<QRect> button;
    ASSERT_TRUE(waitUntil([&] { return (button = tree.findInActiveWindow(tovan_->pid(), QStringLiteral("Reset Statistics"), QStringLiteral("push button"))).has_value(); }, kShortMs))
        << "the hit led to no button";
    EXPECT_TRUE(tree.findInActiveWindow(tovan_->pid(), QStringLiteral("Total Clipboards: 3")));
    ASSERT_TRUE(desktop::clickAt(button->center()));
    EXPECT_TRUE(waitUntil([&] { return tree.findInActiveWindow(tovan_->pid(), QStringLiteral("Total Clipboards: 0")).has_value(); }, kShortMs));
    // Kept: the record the app saves as it quits.
    tovan_->terminate();
    ASSERT_TRUE(tovan_->waitForExit(kLaunchMs)) << log();
    const std::optional<ClipboardStatistics> stored = storedStatistics();
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->totalClipboards, 0);
}

TEST_F(SettingsInTheRunningApp, CustomSeparatorIsFoundThroughItsChoiceAndSetThere)
{
    openOverlay();
    openSettingsFromTheOverlay();
    // While the separator is Newline the field is not on screen: the hit leads to the choice,
    // which has the keyboard; its last entry is "Custom…", which brings the field.
    chooseHit(QStringLiteral("custom sep"), QStringLiteral("Custom separator"));
    ASSERT_TRUE(waitUntil([] { return desktop::activeWindowName() == kSettingsTitle; }, kShortMs));
    ASSERT_TRUE(desktop::key(QStringLiteral("End")));
    ASSERT_TRUE(waitUntil([] { return storedText(QStringLiteral("mergedTextSeparator")) == QStringLiteral("custom"); }, kShortMs)) << log();
    desktop::AccessibilityTree tree;
    std::optional<QRect> field;
    ASSERT_TRUE(waitUntil([&] { return (field = tree.findInActiveWindow(tovan_->pid(), QStringLiteral("Custom separator"), QStringLiteral("text"))).has_value(); }, kShortMs));
    ASSERT_TRUE(desktop::clickAt(field->center()));
    ASSERT_TRUE(desktop::typeText(QStringLiteral(" | ")));
    EXPECT_TRUE(waitUntil([] { return storedText(QStringLiteral("mergedTextSeparatorCustom")) == QStringLiteral(" | "); }, kShortMs)) << log();
}

TEST_F(SettingsInTheRunningApp, TheQueuesDefaultDelimiterIsWhereTheSplitCardStarts)
{
    ASSERT_TRUE(desktop::copyIntoHistory({"red,green,blue"}, xclip_));
    openOverlay();
    openSettingsFromTheOverlay();
    // "Default delimiter:" by its search hit, then the entry below Newline.
    chooseHit(QStringLiteral("queue default"), QStringLiteral("Queue default delimiter"));
    ASSERT_TRUE(desktop::key(QStringLiteral("Down")));
    ASSERT_TRUE(waitUntil([] { return storedText(QStringLiteral("pasteQueueDefaultDelimiter")) == QStringLiteral("comma"); }, kShortMs)) << log();

    // The newest row's menu: Copy, Copy as Plain Text, Transform & Copy, Format & Paste, Save,
    // Add to Group, Add to Queue, then Split into Queue…. With the pointer in the upper half the
    // overlay opens below it, newest row first.
    ASSERT_TRUE(desktop::moveTo(QPoint(640, 200)));
    openOverlay();
    desktop::AccessibilityTree tree;
    std::optional<QRect> list;
    ASSERT_TRUE(waitUntil([&] { return (list = tree.findInActiveWindow(tovan_->pid(), QStringLiteral("Clipboard history"))).has_value(); }, kShortMs));
    ASSERT_TRUE(desktop::clickAt(QPoint(list->center().x(), list->top() + 12), 3));
    ASSERT_TRUE(desktop::menuShows(tovan_->pid(), kShortMs));
    ASSERT_TRUE(desktop::key(QStringLiteral("Down Down Down Down Down Down Down Down Return")));
    // The card starts on Comma: three entries, which Split queues.
    EXPECT_TRUE(waitUntil([&] { return tree.findInActiveWindow(tovan_->pid(), QStringLiteral("3 entries")).has_value(); }, kShortMs))
        << "the card did not start on the default delimiter";
    std::optional<QRect> split;
    ASSERT_TRUE(waitUntil([&] { return (split = tree.findInActiveWindow(tovan_->pid(), QStringLiteral("Split"), QStringLiteral("push button"))).has_value(); }, kShortMs));
    ASSERT_TRUE(desktop::clickAt(split->center()));
    EXPECT_TRUE(waitUntil([&] { return tree.find(tovan_->pid(), QStringLiteral("Paste Queue 1/3")).has_value(); }, kShortMs)) << log();
}

#include "SettingsX11Tests.moc"
