// The library windows in the real tovan binary on the private X server: a snippet with two
// placeholders written and filled from the overlay and pasted into another process's field, and a
// group made from a history row's menu that then holds the row's item. Keys and clicks come from
// XTest; where a click needs a place on screen, the place is read from the accessibility tree.
#include "Marbletab/Models/ClipboardCollection.h"
#include "Marbletab/Models/ClipboardItem.h"
#include "Marbletab/Persistence/ModelContainerProvider.h"
#include "Platform/ObjectStore/ModelContext.h"
#include "Platform/Paths.h"
#include "Platform/UserDefaults.h"
#include "DesktopDriver.h"
#include "X11TestSupport.h"
#include "support/TovanProcess.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QFile>
#include <QRect>

#include <gtest/gtest.h>

using namespace x11test;
using namespace desktop;

namespace {

constexpr int kLaunchMs = 60000;

// --- The accessibility tree, read over AT-SPI's D-Bus interface ----------------------------------

struct Reference {
    QString service;
    QDBusObjectPath path;
};

QDBusArgument& operator<<(QDBusArgument& argument, const Reference& reference)
{
    argument.beginStructure();
    argument << reference.service << reference.path;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, Reference& reference)
{
    argument.beginStructure();
    argument >> reference.service >> reference.path;
    argument.endStructure();
    return argument;
}

} // namespace

Q_DECLARE_METATYPE(Reference)

namespace {

class AccessibilityTree {
public:
    AccessibilityTree()
    {
        qDBusRegisterMetaType<Reference>();
        qDBusRegisterMetaType<QList<Reference>>();
        const QDBusMessage reply = QDBusConnection::sessionBus().call(QDBusMessage::createMethodCall(
            QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"), QStringLiteral("org.a11y.Bus"),
            QStringLiteral("GetAddress")));
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
            bus_ = std::make_unique<QDBusConnection>(
                QDBusConnection::connectToBus(reply.arguments().first().toString(), QStringLiteral("library-a11y")));
    }
    ~AccessibilityTree() { QDBusConnection::disconnectFromBus(QStringLiteral("library-a11y")); }

    // The screen frame of the first object of the process whose name is `name`.
    std::optional<QRect> find(qint64 pid, const QString& name)
    {
        if (!bus_ || !bus_->isConnected())
            return std::nullopt;
        for (const Reference& app : children({QStringLiteral("org.a11y.atspi.Registry"),
                                              QDBusObjectPath(QStringLiteral("/org/a11y/atspi/accessible/root"))})) {
            if (bus_->interface()->servicePid(app.service).value() != quint32(pid))
                continue;
            if (auto frame = search(app, name, 0))
                return frame;
        }
        return std::nullopt;
    }

private:
    QDBusMessage call(const Reference& object, const QString& interface, const QString& method,
                      const QVariantList& arguments = {})
    {
        QDBusMessage message = QDBusMessage::createMethodCall(object.service, object.path.path(), interface, method);
        message.setArguments(arguments);
        return bus_->call(message, QDBus::Block, 3000);
    }

    QList<Reference> children(const Reference& object)
    {
        const QDBusMessage reply = call(object, QStringLiteral("org.a11y.atspi.Accessible"), QStringLiteral("GetChildren"));
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return {};
        QList<Reference> list;
        reply.arguments().first().value<QDBusArgument>() >> list;
        return list;
    }

    QString property(const Reference& object, const QString& name)
    {
        const QDBusMessage reply = call(object, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
                                        {QStringLiteral("org.a11y.atspi.Accessible"), name});
        return reply.arguments().isEmpty() ? QString() : reply.arguments().first().value<QDBusVariant>().variant().toString();
    }

    std::optional<QRect> search(const Reference& object, const QString& name, int depth)
    {
        if (depth > 40)
            return std::nullopt;
        if (property(object, QStringLiteral("Name")) == name) {
            const QDBusMessage extents = call(object, QStringLiteral("org.a11y.atspi.Component"),
                                              QStringLiteral("GetExtents"), {QVariant::fromValue(quint32(0))});
            if (extents.type() == QDBusMessage::ReplyMessage && !extents.arguments().isEmpty()) {
                int x = 0, y = 0, w = 0, h = 0;
                const QDBusArgument rect = extents.arguments().first().value<QDBusArgument>();
                rect.beginStructure();
                rect >> x >> y >> w >> h;
                rect.endStructure();
                if (w > 0 && h > 0)
                    return QRect(x, y, w, h);
            }
        }
        for (const Reference& child : children(object)) {
            if (auto frame = search(child, name, depth + 1))
                return frame;
        }
        return std::nullopt;
    }

    std::unique_ptr<QDBusConnection> bus_;
};

// --- The store, read as the app left it -----------------------------------------------------------

std::vector<std::shared_ptr<ClipboardItem>> storedItems()
{
    platform::ModelContainer container(ModelContainerProvider::schema(), ModelContainerProvider::storeURL());
    return container.mainContext().fetch(platform::FetchDescriptor<ClipboardItem>{});
}

std::shared_ptr<ClipboardCollection> storedGroup(const QString& name)
{
    platform::ModelContainer container(ModelContainerProvider::schema(), ModelContainerProvider::storeURL());
    for (const auto& group : container.mainContext().fetch(platform::FetchDescriptor<ClipboardCollection>{})) {
        if (group->name() == name)
            return group;
    }
    return nullptr;
}

class Library : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDBusConnection::sessionBus().isConnected()) << "the private session bus is missing";
        for (const char* suffix : {"", "-wal", "-shm"})
            QFile::remove(ModelContainerProvider::storeURL() + QLatin1String(suffix));
        QFile::remove(platform::Paths::settingsFile());
        // A returning user: the empty store's first launch would bring the welcome window forward.
        platform::UserDefaults(platform::Paths::settingsFile()).set(QStringLiteral("hasCompletedWelcome"), true);
        setAccessibilityEnabled(true);
        qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
        tovan_ = std::make_unique<TovanProcess>();
        ASSERT_TRUE(tovan_->waitForCount(QStringLiteral("Launch finished: ready"), 1, kLaunchMs)) << log();

        target_ = startTarget(QStringLiteral("LibraryTarget"));
        ASSERT_FALSE(target_->waitForLine(QStringLiteral("ready")).isEmpty()) << "the target never got the focus";
        ASSERT_TRUE(waitUntil([&] { return activeWindowPid() == target_->pid(); }));
        ASSERT_TRUE(moveTo(QPoint(640, 200)));
    }

    void TearDown() override
    {
        target_.reset();
        tovan_.reset();
        xclip_.reset();
        setAccessibilityEnabled(false);
    }

    std::string log() const { return tovan_ ? tovan_->log().toStdString() : std::string(); }

    // Waits until the window with this title has the keyboard.
    ::testing::AssertionResult windowHasKeyboard(const QString& title)
    {
        // The window manager shows the application's name after the title.
        if (waitUntil([&] { return activeWindowName().startsWith(title); }))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "active: " << activeWindowName().toStdString();
    }

    std::unique_ptr<TovanProcess> tovan_;
    std::unique_ptr<Helper> target_;
    std::unique_ptr<Helper> xclip_;
};

} // namespace

TEST_F(Library, ASnippetWithTwoPlaceholdersIsFilledAndPastedIntoTheTarget)
{
    ASSERT_TRUE(desktop::openOverlay(*tovan_));
    // The footer's Snippets command, by its shortcut.
    ASSERT_TRUE(key(QStringLiteral("super+alt+s")));
    ASSERT_TRUE(windowHasKeyboard(QStringLiteral("Snippets")));
    // From the search field back to "New Snippet".
    ASSERT_TRUE(key(QStringLiteral("shift+Tab space")));
    ASSERT_TRUE(windowHasKeyboard(QStringLiteral("New Snippet")));
    // Name, category, tags, favourite, then the content; back to the name, whose Return saves.
    ASSERT_TRUE(key(QStringLiteral("Tab Tab Tab Tab")));
    ASSERT_TRUE(typeText(QStringLiteral("Dear {{name}}, see you at {{place}}.")));
    ASSERT_TRUE(key(QStringLiteral("shift+Tab shift+Tab shift+Tab shift+Tab")));
    ASSERT_TRUE(typeText(QStringLiteral("Meeting")));
    ASSERT_TRUE(key(QStringLiteral("Return")));
    ASSERT_TRUE(windowHasKeyboard(QStringLiteral("Snippets")));

    // The new row, found by its content among the built-in snippets, and picked from the list:
    // Return opens the fill sheet for its two placeholders.
    ASSERT_TRUE(typeText(QStringLiteral("see you at")));
    ASSERT_TRUE(key(QStringLiteral("Tab Home Return")));
    ASSERT_TRUE(windowHasKeyboard(QStringLiteral("Fill Placeholders")));
    ASSERT_TRUE(typeText(QStringLiteral("Ann")));
    ASSERT_TRUE(key(QStringLiteral("Tab")));
    ASSERT_TRUE(typeText(QStringLiteral("the station")));
    ASSERT_TRUE(key(QStringLiteral("Return")));
    // The copy is captured like one made elsewhere.
    const QString filled = QStringLiteral("Dear Ann, see you at the station.");
    ASSERT_TRUE(waitUntil(
        [&] {
            const auto items = storedItems();
            return std::any_of(items.begin(), items.end(), [&](const auto& item) { return item->content() == filled; });
        }))
        << log();

    // Escape closes the sheet and gives the keyboard back to the overlay, whose newest row it is.
    ASSERT_TRUE(windowHasKeyboard(QStringLiteral("Snippets")));
    ASSERT_TRUE(key(QStringLiteral("Escape")));
    ASSERT_TRUE(waitUntil([&] { return !activeWindowName().startsWith(QStringLiteral("Snippets")); }));
    EXPECT_EQ(activeWindowPid(), tovan_->pid());
    ASSERT_TRUE(key(QStringLiteral("Return")));
    waitUntil([&] { return target_->lastLine(QStringLiteral("text:")).contains(filled); });
    EXPECT_EQ(target_->lastLine(QStringLiteral("text:")).mid(5), filled) << log();
}

TEST_F(Library, AGroupMadeFromARowsMenuHoldsTheRowsItem)
{
    const QString text = QStringLiteral("quarterly numbers for the board");
    xclip_ = xclipOffer(text.toUtf8(), QStringLiteral("UTF8_STRING"));
    ASSERT_TRUE(waitUntil([&] { return storedItems().size() == 1; })) << log();
    ASSERT_TRUE(desktop::openOverlay(*tovan_));

    // The only row is the list's first, at its top: the overlay opened below the pointer, newest first.
    AccessibilityTree tree;
    std::optional<QRect> list;
    ASSERT_TRUE(waitUntil([&] { return (list = tree.find(tovan_->pid(), QStringLiteral("Clipboard history"))).has_value(); }))
        << "the list is not on the accessibility bus";
    ASSERT_TRUE(clickAt(QPoint(list->center().x(), list->top() + 12), 3));
    // A menu has no place in the accessibility tree: its entries are reached with the keys. Copy,
    // Copy as Plain Text, Transform & Copy, Format & Paste, Save, then Add to Group, which holds
    // Saved and, below it in a new store, New Group….
    ASSERT_TRUE(key(QStringLiteral("Down Down Down Down Down Down Right Down Return")));

    // The window opens above the overlay with its name field ready.
    ASSERT_TRUE(windowHasKeyboard(QStringLiteral("Manage Groups")));
    ASSERT_TRUE(typeText(QStringLiteral("Board")));
    ASSERT_TRUE(key(QStringLiteral("Return")));
    ASSERT_TRUE(waitUntil([&] { return storedGroup(QStringLiteral("Board")) != nullptr; })) << log();
    // Creating the group for the waiting item closes the window; the overlay has the keyboard again.
    ASSERT_TRUE(waitUntil([&] { return !activeWindowName().startsWith(QStringLiteral("Manage Groups")); }));
    EXPECT_TRUE(waitUntil([&] { return activeWindowPid() == tovan_->pid(); }));

    const auto items = storedItems();
    ASSERT_EQ(items.size(), 1u);
    ASSERT_TRUE(waitUntil([&] { return storedGroup(QStringLiteral("Board"))->itemIDs().size() == 1; }));
    EXPECT_EQ(storedGroup(QStringLiteral("Board"))->itemIDs().front(), items.front()->id());
    EXPECT_TRUE(waitUntil([&] { return storedItems().front()->isPinned(); }));
}
