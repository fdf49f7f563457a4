// The General tab: its toggles and keys, launch at login against the login item (faked, and the
// real autostart entry in a temporary config folder), and the "Data & maintenance…" group.
#include "SettingsTestSupport.h"

#include "Marbletab/Utilities/SettingsKeys.h"
#include "Marbletab/Views/Settings/GeneralSettingsView.h"
#include "Marbletab/Views/Settings/NativeDisclosure.h"
#include "Marbletab/Views/Settings/ResultBanner.h"
#include "Platform/LoginItemService.h"

#include <QAccessible>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace settingstest;

namespace {

// Clicks the controls of the General settings view and reads the outcome from a fixture that holds
// the defaults, the router and a faked login item with call counters. The other direction is
// covered too: a value changed in the fixture has to show on the open view. Tab only refers to the
// fixture, so a test declares the Fixture first and it outlives the view built over it. The
// LoginItemService tests use no view: they let the real service write and read autostart entries
// in a temporary folder.
struct Tab {
    Fixture& fixture;
    GeneralSettingsView view;
    explicit Tab(Fixture& f)
        : fixture(f)
        , view(f.panes().general, f.router)
    {
    }
};

// A file that cannot be opened gives an empty array, so a missing entry fails the text
// expectations that follow and prints as empty.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(GeneralTab, AFreshDomainShowsTheDefaultsAndEachToggleWritesItsKey)
{
    Fixture fixture;
    Tab tab(fixture);
    tab.view.show();
    EXPECT_TRUE(tab.view.notificationsToggle()->isChecked());
    EXPECT_TRUE(tab.view.allowQuitToggle()->isChecked());
    EXPECT_FALSE(tab.view.launchAtLoginToggle()->isChecked());
    EXPECT_FALSE(tab.view.allowQuitToggle()->toolTip().isEmpty());

    tab.view.notificationsToggle()->click();
    tab.view.allowQuitToggle()->click();
    EXPECT_FALSE(SettingsKeys::enableNotifications.read(fixture.defaults));
    EXPECT_FALSE(SettingsKeys::allowQuit.read(fixture.defaults));
    // The raw value is looked at as well: what is stored has to be a real bool, not a number or a
    // text that merely reads as false.
    EXPECT_EQ(fixture.defaults.object(QStringLiteral("allowQuit")).typeId(), QMetaType::Bool);

    // A change made elsewhere reaches the open tab.
    SettingsKeys::enableNotifications.write(fixture.defaults, true);
    EXPECT_TRUE(tab.view.notificationsToggle()->isChecked());
}

TEST(GeneralTab, LaunchAtLoginFollowsTheLoginItemAndOnlyTheUserChangesIt)
{
    Fixture fixture;
    // Added outside the program: shown on, and nothing is registered again.
    fixture.registered = true;
    Tab tab(fixture);
    tab.view.show();
    EXPECT_TRUE(tab.view.launchAtLoginToggle()->isChecked());
    // Adding the two counters catches a call in either direction with one expectation.
    EXPECT_EQ(fixture.registerCalls + fixture.unregisterCalls, 0);

    tab.view.launchAtLoginToggle()->click();
    EXPECT_EQ(fixture.unregisterCalls, 1);
    EXPECT_FALSE(fixture.registered);
    tab.view.launchAtLoginToggle()->click();
    EXPECT_EQ(fixture.registerCalls, 1);
    EXPECT_TRUE(fixture.registered);

    // Removed by hand while the window was elsewhere: shown again, the toggle reads off.
    fixture.registered = false;
    tab.view.hide();
    tab.view.show();
    EXPECT_FALSE(tab.view.launchAtLoginToggle()->isChecked());
    // The two calls are the unregister and the register of the clicks above; hiding, showing and
    // rereading the state add none.
    EXPECT_EQ(fixture.registerCalls + fixture.unregisterCalls, 2);

    // A refused registration is printed and the toggle shows the item's real state.
    fixture.registerError = QStringLiteral("Permission denied");
    // The toggle reads off at this point, so the click asks for a registration, which the fake
    // answers with the error set above.
    tab.view.launchAtLoginToggle()->click();
    EXPECT_EQ(fixture.printed, QStringList{QStringLiteral("Launch at login: failed to register: Permission denied")});
    EXPECT_FALSE(tab.view.launchAtLoginToggle()->isChecked());
    // The stored key stays off too, so a failed attempt leaves no wish behind that disagrees with
    // the login item.
    EXPECT_FALSE(SettingsKeys::autoStartOnLogin.read(fixture.defaults));
}

TEST(GeneralTab, TheDataGroupOpensThroughTheRouterAndForgetsItsResultWhenClosed)
{
    Fixture fixture;
    // The export is replaced by a fixed answer of three items, which gives the banner a result to
    // show without any history or output file.
    fixture.tools.writeExport = []() -> std::pair<std::optional<DataTools::Written>, QString> {
        return {DataTools::Written{QStringLiteral("/home/u/Documents/Tovan_Export_1.json"), 3}, QString()};
    };
    Tab tab(fixture);
    tab.view.show();
    NativeDisclosure* disclosure = tab.view.dataDisclosure();
    EXPECT_EQ(tab.view.dataTools(), nullptr);
    EXPECT_EQ(disclosure->accessibleValue(), QStringLiteral("Collapsed"));

    disclosure->click();
    EXPECT_TRUE(fixture.router.isExpanded(SettingsDisclosureGroup::dataMaintenance));
    ASSERT_NE(tab.view.dataTools(), nullptr);
    // The interface belongs to the header, which stays while the tools below it come and go, so
    // the same pointer is asked again after closing.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(disclosure);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Data & maintenance…"));
    EXPECT_EQ(accessible->text(QAccessible::Value), QStringLiteral("Expanded"));
    tab.view.dataTools()->exportHistory();

    // Closed and opened again: the tools come back without the earlier result.
    fixture.router.setExpanded(SettingsDisclosureGroup::dataMaintenance, false);
    EXPECT_EQ(tab.view.dataTools(), nullptr);
    EXPECT_EQ(accessible->text(QAccessible::Value), QStringLiteral("Collapsed"));
    fixture.router.setExpanded(SettingsDisclosureGroup::dataMaintenance, true);
    // The tools were gone in between, so they are fetched again here; a pointer kept from before
    // the closing must not be used.
    ASSERT_NE(tab.view.dataTools(), nullptr);
    EXPECT_TRUE(disclosure->isExpanded());
    EXPECT_FALSE(tab.view.dataTools()->banner()->isVisibleTo(tab.view.dataTools()));

    // Inside a disabled form the header does not react.
    tab.view.setEnabled(false);
    disclosure->click();
    // A header that reacted would have folded the open group, so the unchanged router state shows
    // that the click was dropped.
    EXPECT_TRUE(fixture.router.isExpanded(SettingsDisclosureGroup::dataMaintenance));
}

TEST(LoginItemService, WritesAnEscapedAutostartEntryAndRemovesIt)
{
    QTemporaryDir dir;
    // The name gathers the characters that need care in an Exec line: space, double quote, dollar,
    // backtick, percent and backslash. No such program has to exist, since only its path is
    // written.
    const QString program = dir.filePath(QStringLiteral("my \"odd\" $HOME `x` 100% \\ tovan"));
    // Neither config nor autostart exists in the new temporary folder, so registering has to
    // create both.
    platform::LoginItemService service({dir.filePath(QStringLiteral("config/autostart")), program});
    EXPECT_EQ(service.status(), platform::LoginItemService::Status::notRegistered);

    // The functions return an error text, or nullopt on success. Success is asserted because the
    // lines below read the written entry.
    ASSERT_EQ(service.registerItem(), std::nullopt);
    const QString entry = dir.filePath(QStringLiteral("config/autostart/com.marbletab.app.desktop"));
    EXPECT_EQ(service.entryPath(), entry);
    const QByteArray text = readAll(entry);
    EXPECT_TRUE(text.startsWith("[Desktop Entry]\nType=Application\n")) << text.toStdString();
    // Two rounds of escaping meet here. Inside the quotes a double quote, dollar, backtick or
    // backslash gets a backslash in front, and then the desktop file's string rule doubles every
    // backslash. A dollar thus becomes two backslashes and a dollar, and one backslash becomes
    // four. The percent sign is doubled instead, since a single one would start a field code. The
    // C++ literal doubles the backslashes once more.
    const QString exec = QStringLiteral("Exec=\"") + dir.path() +
                         QStringLiteral("/my \\\\\"odd\\\\\" \\\\$HOME \\\\`x\\\\` 100%% \\\\\\\\ tovan\"\n");
    EXPECT_TRUE(QString::fromUtf8(text).contains(exec)) << text.toStdString();
    EXPECT_EQ(service.status(), platform::LoginItemService::Status::enabled);

    ASSERT_EQ(service.unregisterItem(), std::nullopt);
    EXPECT_FALSE(QFile::exists(entry));
    EXPECT_EQ(service.status(), platform::LoginItemService::Status::notRegistered);
    EXPECT_EQ(service.unregisterItem(), std::nullopt) << "removing what is gone is no failure";
}

TEST(LoginItemService, OnlyAnEnabledEntryThatStartsThisProgramCounts)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("autostart"));
    const QString program = QStringLiteral("/usr/bin/tovan");
    platform::LoginItemService service({folder, program});
    // Truncating drops the previous case, so a shorter text is not followed by the rest of a
    // longer one. The folder is made on each call, which does nothing once it exists.
    const auto write = [&](const QByteArray& text) {
        QDir().mkpath(folder);
        QFile file(service.entryPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    };
    using S = platform::LoginItemService::Status;
    // The first two count: a bare path, and a quoted path followed by an argument. Each of the
    // others breaks one condition: hidden, switched off, another program, the wrong group, or a
    // quote that is never closed.
    const std::vector<std::pair<QByteArray, S>> cases{
        {"[Desktop Entry]\nExec=/usr/bin/tovan\n", S::enabled},
        {"[Desktop Entry]\nExec=\"/usr/bin/tovan\" --quiet\n", S::enabled},
        {"[Desktop Entry]\nExec=/usr/bin/tovan\nHidden=true\n", S::notRegistered},
        {"[Desktop Entry]\nExec=/usr/bin/tovan\nX-GNOME-Autostart-enabled=false\n", S::notRegistered},
        {"[Desktop Entry]\nExec=/usr/bin/other\n", S::notRegistered},
        {"[Desktop Action x]\nExec=/usr/bin/tovan\n", S::notRegistered},
        {"[Desktop Entry]\nExec=\"/usr/bin/tovan\n", S::notRegistered},
    };
    for (const auto& [text, status] : cases) {
        write(text);
        EXPECT_EQ(service.status(), status) << text.toStdString();
    }
    // Something other than a regular file is never read, and never taken for ours.
    QFile::remove(service.entryPath());
    // The old entry is removed first because mkfifo fails on an existing path. Opening a pipe that
    // has no writer would block, so the service has to look at the file type before it opens
    // anything.
    ASSERT_EQ(::mkfifo(QFile::encodeName(service.entryPath()).constData(), 0600), 0);
    EXPECT_EQ(service.status(), S::notRegistered);
}

TEST(LoginItemService, ExecValuesReadBackAsThePrograms)
{
    for (const QString& program :
         {QStringLiteral("/usr/bin/tovan"), QStringLiteral("/opt/My Apps/tovan"), QStringLiteral("/a/\"q\"/$x/`y`/%z%/\\b"),
          QStringLiteral("/tmp/line\nbreak/tab\there")}) {
        // The path is escaped and parsed back, and must come out unchanged. In the third one the
        // single percent signs are doubled on the way out and have to be halved again; the last
        // one carries a real line break and tab, which may not end the Exec line early.
        EXPECT_EQ(platform::LoginItemService::programOf(platform::LoginItemService::execValue(program)), program)
            << program.toStdString();
    }
}
