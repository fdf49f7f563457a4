// The portal client against a fake portal on a private D-Bus daemon.
#include "Marbletab/Themes/AppearanceManager.h"
#include "Platform/AppearancePortal.h"
#include "Platform/UserDefaults.h"
#include "support/PrivateSessionBus.h"
#include "support/WaitUntil.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QDBusVariant>
#include <QApplication>
#include <QTemporaryDir>
#include <QSignalSpy>

namespace {

// The client looks for the portal under these fixed names, so the fake has to claim exactly the
// same ones.
const QString service = QStringLiteral("org.freedesktop.portal.Desktop");
const QString path = QStringLiteral("/org/freedesktop/portal/desktop");
const QString interface = QStringLiteral("org.freedesktop.portal.Settings");

// Stands in for the desktop portal. The class info sets the interface name under which the
// exported slots are called, and QDBusContext lets a slot answer with a D-Bus error. Both read
// methods take their answer from value(), so they differ only in how it is wrapped.
class FakePortal : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    // 0 means no preference, 1 dark and 2 light. It stays a uint so that it travels as the
    // unsigned D-Bus type.
    uint scheme = 1;
    // False imitates an older portal, which knows only Read.
    bool hasReadOne = true;

public Q_SLOTS:
    QDBusVariant ReadOne(const QString& nameSpace, const QString& key)
    {
        if (!hasReadOne) {
            // Once an error reply is sent, Qt ignores the slot's return value, so the empty
            // variant below never reaches the caller.
            sendErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"),
                           QStringLiteral("no ReadOne"));
            return {};
        }
        return value(nameSpace, key);
    }
    // The older method wraps the value in a second variant.
    QDBusVariant Read(const QString& nameSpace, const QString& key)
    {
        // With scheme 2 the reply is a variant holding a variant holding 2, so the client must
        // unwrap it twice, against once for ReadOne.
        return QDBusVariant(QVariant::fromValue(value(nameSpace, key)));
    }

private:
    QDBusVariant value(const QString& nameSpace, const QString& key)
    {
        if (nameSpace != QLatin1String("org.freedesktop.appearance") || key != QLatin1String("color-scheme")) {
            sendErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"), QStringLiteral("no"));
            return {};
        }
        return QDBusVariant(QVariant::fromValue(scheme));
    }
};

// Runs a private bus with two connections: one owns the portal's name and exports the fake, the
// other is handed to the client under test. The fake lives in the test's own thread, so it answers
// only while an event loop runs, which the tests provide through spy.wait().
class PrivateBus : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Skipping here also skips the test body, but TearDown() still runs and calls stop() on a
        // bus that was not started.
        if (PrivateSessionBus::daemonPath().isEmpty())
            GTEST_SKIP() << "dbus-daemon is not installed";
        ASSERT_TRUE(bus.start());
        QDBusConnection serviceBus = bus.connect(QStringLiteral("portal-service"));
        ASSERT_TRUE(serviceBus.isConnected());
        ASSERT_TRUE(serviceBus.registerService(service));
        ASSERT_TRUE(serviceBus.registerObject(path, &portal, QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(bus.connect(QStringLiteral("portal-client")).isConnected());
    }

    // Runs after the test body, so clients local to a test are destroyed before their bus goes
    // away.
    void TearDown() override { bus.stop(); }

    // The bus adds a client's match rule asynchronously, so the first signal may go unseen;
    // a real portal only changes the setting much later.
    bool emitUntilSeen(QSignalSpy& spy, uint scheme)
    {
        QElapsedTimer waited;
        waited.start();
        // Sends the signal again every 200 ms until the spy sees something or the patience runs
        // out. Any emission ends the loop, so callers check the resulting value themselves.
        while (waited.elapsed() < testsupport::kPatienceMs) {
            emitSchemeChanged(scheme);
            if (spy.wait(200))
                return true;
        }
        return false;
    }

    void emitSchemeChanged(uint scheme)
    {
        QDBusMessage signal = QDBusMessage::createSignal(path, interface, QStringLiteral("SettingChanged"));
        // The arguments are namespace, key and the value in a single variant, as in the ReadOne
        // reply and not the doubly wrapped Read reply.
        signal << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme")
               << QVariant::fromValue(QDBusVariant(QVariant::fromValue(scheme)));
        // Looks up the connection opened in SetUp() by its name; it does not open a new one.
        QDBusConnection(QStringLiteral("portal-service")).send(signal);
    }

    PrivateSessionBus bus;
    FakePortal portal;
};

} // namespace

TEST_F(PrivateBus, ReadsTheSchemeAndFollowsItsChanges)
{
    platform::AppearancePortal client(QStringLiteral("portal-client"), nullptr);
    QSignalSpy changed(&client, &platform::AppearancePortal::colorSchemeChanged);
    // The spy exists only after the constructor has returned, so the first result must arrive
    // later, through the event loop.
    ASSERT_TRUE(changed.wait(testsupport::kPatienceMs));
    EXPECT_EQ(client.colorScheme(), platform::DesktopColorScheme::preferDark);

    ASSERT_TRUE(emitUntilSeen(changed, 2));
    EXPECT_EQ(client.colorScheme(), platform::DesktopColorScheme::preferLight);

    ASSERT_TRUE(emitUntilSeen(changed, 0));
    EXPECT_EQ(client.colorScheme(), platform::DesktopColorScheme::noPreference);
}

TEST_F(PrivateBus, FallsBackToReadOnOlderPortals)
{
    // Both fields must be set before the client exists, because it starts reading on its own.
    portal.hasReadOne = false;
    portal.scheme = 2;
    platform::AppearancePortal client(QStringLiteral("portal-client"), nullptr);
    QSignalSpy changed(&client, &platform::AppearancePortal::colorSchemeChanged);
    ASSERT_TRUE(changed.wait(testsupport::kPatienceMs));
    EXPECT_EQ(client.colorScheme(), platform::DesktopColorScheme::preferLight);
}

TEST_F(PrivateBus, SystemModeFollowsThePortal)
{
    QTemporaryDir dir;
    platform::UserDefaults defaults(dir.filePath(QStringLiteral("settings.json")));
    const QPalette original = QApplication::palette();
    platform::AppearancePortal client(QStringLiteral("portal-client"), nullptr);
    // The manager gets a pointer to the client, so it is declared second and destroyed first.
    AppearanceManager manager(defaults, &client);
    // Nothing is stored in the new settings file, and a missing mode has to act as system for the
    // portal to have an effect.
    manager.applyStoredMode();
    QSignalSpy changed(&manager, &AppearanceManager::appearanceChanged);
    ASSERT_TRUE(changed.wait(testsupport::kPatienceMs));
    EXPECT_TRUE(manager.isDark());

    ASSERT_TRUE(emitUntilSeen(changed, 0));
    EXPECT_FALSE(manager.isDark());
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), original.color(QPalette::Window));
}

TEST(AppearancePortal, WithoutABusTheSchemeStaysUnknown)
{
    platform::AppearancePortal client(QStringLiteral("no-such-connection"), nullptr);
    QSignalSpy changed(&client, &platform::AppearancePortal::colorSchemeChanged);
    // The wait is expected to time out, so a passing run takes the full 200 ms.
    EXPECT_FALSE(changed.wait(200));
    EXPECT_EQ(client.colorScheme(), std::nullopt);
}

#include "AppearancePortalTests.moc"
