// Desktop notifications and the file manager's ShowItems, against fake services on a private bus.
#include "Platform/FileViewer.h"
#include "Platform/UserNotifications.h"
#include "support/PrivateSessionBus.h"
#include "support/WaitUntil.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusPendingCallWatcher>
#include <QTest>
#include <QVariantMap>

namespace {

// Stands in for the desktop's notification server and file manager with two objects that record
// the calls they get. The fixture starts a private bus with two connections, and serve() puts a
// fake on the service one under the name and path callers look for. The code under test is given
// the client connection's name, so its calls travel through the daemon and arrive later. The tests
// therefore run the event loop until a record appears, then compare it. Both fakes live in the
// test's own thread, so a wait that blocked that loop would also keep them from answering.
class FakeNotificationServer : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Notice {
        QString appName;
        QString summary;
        QString body;
    };
    QList<Notice> notices;

public Q_SLOTS:
    // Qt picks the slot by its parameter types, so these must stay in step with the call's D-Bus
    // signature even where a value is unnamed and ignored.
    uint Notify(const QString& appName, uint, const QString&, const QString& summary, const QString& body,
                const QStringList&, const QVariantMap&, int)
    {
        notices.append({appName, summary, body});
        // The id is the count after appending, so the first notice gets 1 and zero is never
        // returned.
        return uint(notices.size());
    }
};

class FakeFileManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    QList<QStringList> shown;

public Q_SLOTS:
    // One call adds one entry holding all its URIs, so the number of entries is the number of
    // calls.
    void ShowItems(const QStringList& uris, const QString&) { shown.append(uris); }
};

class DesktopServices : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Skipping in SetUp() keeps the test body from running, but TearDown() still runs, so
        // stop() is also called on a bus that was never started.
        if (PrivateSessionBus::daemonPath().isEmpty())
            GTEST_SKIP() << "dbus-daemon is not installed";
        ASSERT_TRUE(bus.start());
        ASSERT_TRUE(bus.connect(QStringLiteral("desktop-service")).isConnected());
        ASSERT_TRUE(bus.connect(QStringLiteral("desktop-client")).isConnected());
    }
    void TearDown() override { bus.stop(); }

    // Takes no ownership: the object is a local of the test. A failed assertion ends this helper,
    // not the test that called it.
    void serve(const QString& name, const QString& path, QObject* object)
    {
        // Looks up the connection SetUp() opened under this name; it opens none itself.
        QDBusConnection service(QStringLiteral("desktop-service"));
        ASSERT_TRUE(service.registerService(name));
        ASSERT_TRUE(service.registerObject(path, object, QDBusConnection::ExportAllSlots));
    }

    PrivateSessionBus bus;
};

} // namespace

TEST_F(DesktopServices, NotificationsCarryTheTitleAndAnEscapedBody)
{
    FakeNotificationServer server;
    serve(QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"), &server);
    platform::UserNotifications notifications(QStringLiteral("desktop-client"), nullptr);

    notifications.post(QStringLiteral("Tovan"), QStringLiteral("Exported to <b>a & b</b>.json"));

    ASSERT_TRUE(QTest::qWaitFor([&] { return server.notices.size() == 1; }, testsupport::kPatienceMs));
    EXPECT_EQ(server.notices[0].appName, QStringLiteral("Tovan"));
    EXPECT_EQ(server.notices[0].summary, QStringLiteral("Tovan"));
    // The markup characters are replaced one by one, so the tags show as text: "<b>" becomes
    // "&lt;b&gt;" and "&" becomes "&amp;".
    EXPECT_EQ(server.notices[0].body, QStringLiteral("Exported to &lt;b&gt;a &amp; b&lt;/b&gt;.json"));
}

TEST_F(DesktopServices, WithoutANotificationServerTheNoticeIsDropped)
{
    platform::UserNotifications notifications(QStringLiteral("desktop-client"), nullptr);
    notifications.post(QStringLiteral("Tovan"), QStringLiteral("first"));
    // The bus answered that nobody serves the name.
    ASSERT_TRUE(QTest::qWaitFor([&] { return notifications.findChildren<QDBusPendingCallWatcher*>().isEmpty(); }, testsupport::kPatienceMs));

    // A server that appears later gets only what is posted from then on.
    FakeNotificationServer server;
    // The server may appear only once the first call has been answered, or "first" could still
    // reach it.
    serve(QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"), &server);
    notifications.post(QStringLiteral("Tovan"), QStringLiteral("second"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !server.notices.isEmpty(); }, testsupport::kPatienceMs));
    // Every call made is answered: a "first" sent again would have reached the server by now.
    ASSERT_TRUE(QTest::qWaitFor([&] { return notifications.findChildren<QDBusPendingCallWatcher*>().isEmpty(); },
                                testsupport::kPatienceMs));
    ASSERT_EQ(server.notices.size(), 1);
    EXPECT_EQ(server.notices[0].body, QStringLiteral("second"));
}

TEST_F(DesktopServices, RevealAsksTheFileManagerToShowTheFile)
{
    FakeFileManager fileManager;
    serve(QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
          &fileManager);
    platform::FileViewer::reveal(QUrl::fromLocalFile(QStringLiteral("/tmp/exports/Tovan Export.json")),
                                 QStringLiteral("desktop-client"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !fileManager.shown.isEmpty(); }, testsupport::kPatienceMs));
    // The path goes out as a file URI, with the space in the name encoded as %20.
    EXPECT_EQ(fileManager.shown[0], QStringList{QStringLiteral("file:///tmp/exports/Tovan%20Export.json")});
}

// Uses no fixture, so it needs no daemon and runs where the others are skipped. Nothing is
// compared: it passes when both calls return although no connection has that name.
TEST(DesktopServicesWithoutBus, NothingIsSent)
{
    platform::UserNotifications(QStringLiteral("no-such-connection"), nullptr).post(QStringLiteral("Tovan"),
                                                                                    QStringLiteral("lost"));
    platform::FileViewer::reveal(QUrl::fromLocalFile(QStringLiteral("/data/a.csv")), QStringLiteral("no-such-connection"));
}

#include "DesktopServicesTests.moc"
