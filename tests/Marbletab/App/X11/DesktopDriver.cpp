/*
 * Drives the desktop for the X11 tests in three ways: xdotool and xwininfo commands for input and
 * window queries, D-Bus calls for the accessibility tree, and Xlib for the stacking order. Window
 * functions return plain values, with zero, empty or nullopt when nothing was found, and the
 * waiting helpers poll them until a deadline. AccessibilityTree walks from the registry through a
 * process's visible windows to a named control, whose frame a test can then click. AppOnTheDesktop
 * ties this to one app process: freshProfile() has to run before launch(), because it deletes and
 * rewrites the files and the environment the app starts with.
 */
#include "DesktopDriver.h"

#include "Marbletab/Models/ClipboardItem.h"
#include "Marbletab/Persistence/ModelContainerProvider.h"
#include "Marbletab/Utilities/SettingsKeys.h"
#include "Platform/ObjectStore/ModelContext.h"
#include "Platform/Paths.h"
#include "Platform/UserDefaults.h"
#include "X11TestSupport.h"
#include "support/TovanProcess.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QFile>
#include <QHash>
#include <QProcess>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>

namespace {

// How AT-SPI points at an object: the bus name of the application that owns it plus a path. The
// path means something only together with that name, so the two travel as a pair.
struct Reference {
    QString service;
    QDBusObjectPath path;
};

// Writes the D-Bus structure (so). The field order is the wire format and must stay the same as in
// the reading operator below.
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

// The macro specializes a Qt template, so it has to stand at global scope, outside both
// namespaces, and before qDBusRegisterMetaType() is used on the type.
Q_DECLARE_METATYPE(Reference)

namespace desktop {

// Each chord becomes its own argument, which xdotool presses in turn: "shift+Tab space" is sent as
// shift+Tab, then space, with the 40 ms delay between keystrokes.
bool key(const QString& keys)
{
    return run(QStringList{QStringLiteral("xdotool"), QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("40")}
               + keys.split(u' '));
}

// The text stays one argument, so its spaces are typed, unlike in key(), where they separate
// chords.
bool typeText(const QString& text)
{
    return run({QStringLiteral("xdotool"), QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), text});
}

bool moveTo(const QPoint& point)
{
    return run({QStringLiteral("xdotool"), QStringLiteral("mousemove"), QString::number(point.x()),
                QString::number(point.y())});
}

// Takes the last window xdotool lists and fails when the process shows none. With --sync the
// command returns only once the window is active, so keys sent next reach it.
bool activate(qint64 pid)
{
    const std::vector<quint64> windows = shownWindows(pid);
    return !windows.empty() && run({QStringLiteral("xdotool"), QStringLiteral("windowactivate"), QStringLiteral("--sync"),
                                    QString::number(windows.back())});
}

QString activeWindowName()
{
    QByteArray name;
    run({QStringLiteral("xdotool"), QStringLiteral("getactivewindow"), QStringLiteral("getwindowname")}, &name);
    return QString::fromUtf8(name);
}

qint64 activeWindowPid()
{
    QByteArray pid;
    return run({QStringLiteral("xdotool"), QStringLiteral("getactivewindow"), QStringLiteral("getwindowpid")}, &pid)
               ? pid.toLongLong()
               : 0;
}

std::optional<QRect> activeWindowFrame()
{
    QByteArray shell;
    if (!run({QStringLiteral("xdotool"), QStringLiteral("getactivewindow"), QStringLiteral("getwindowgeometry"),
              QStringLiteral("--shell")},
             &shell))
        return std::nullopt;
    // With --shell the answer is lines such as X=100 and WIDTH=800, which become map entries 100
    // and 800. Lines without a name before the equals sign are skipped, and a key that is absent
    // reads as 0.
    QHash<QByteArray, int> values;
    for (const QByteArray& line : shell.split('\n')) {
        const qsizetype equals = line.indexOf('=');
        if (equals > 0)
            values.insert(line.left(equals), line.mid(equals + 1).toInt());
    }
    return QRect(values.value("X"), values.value("Y"), values.value("WIDTH"), values.value("HEIGHT"));
}

namespace {

// Qt keeps connections by name, and connecting again under a name in use returns the existing
// connection. The constructor and destructor must therefore agree on it, and trees should live one
// after another.
const QString kBusName = QStringLiteral("desktop-driver-a11y");

// Blocks for at most 3 seconds. A failure comes back as an error message rather than an exception,
// so callers look at the reply before using its arguments.
QDBusMessage call(QDBusConnection& bus, const Reference& object, const QString& interface, const QString& method,
                  const QVariantList& arguments = {})
{
    QDBusMessage message = QDBusMessage::createMethodCall(object.service, object.path.path(), interface, method);
    message.setArguments(arguments);
    return bus.call(message, QDBus::Block, 3000);
}

// An object that does not answer, for instance because it has just gone, is treated as having no
// children, so a walk goes on with the rest.
QList<Reference> children(QDBusConnection& bus, const Reference& object)
{
    const QDBusMessage reply = call(bus, object, QStringLiteral("org.a11y.atspi.Accessible"), QStringLiteral("GetChildren"));
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    QList<Reference> list;
    reply.arguments().first().value<QDBusArgument>() >> list;
    return list;
}

QString property(QDBusConnection& bus, const Reference& object, const QString& name)
{
    const QDBusMessage reply = call(bus, object, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
                                    {QStringLiteral("org.a11y.atspi.Accessible"), name});
    // Properties.Get wraps its value in a D-Bus variant, hence the two steps of unwrapping before
    // the text.
    return reply.arguments().isEmpty() ? QString() : reply.arguments().first().value<QDBusVariant>().variant().toString();
}

QString roleName(QDBusConnection& bus, const Reference& object)
{
    const QDBusMessage reply = call(bus, object, QStringLiteral("org.a11y.atspi.Accessible"), QStringLiteral("GetRoleName"));
    return reply.arguments().isEmpty() ? QString() : reply.arguments().first().toString();
}

// Whether the toolkit calls the object visible (AT-SPI's VISIBLE state); an object whose state
// cannot be read counts as visible.
bool isVisible(QDBusConnection& bus, const Reference& object)
{
    constexpr uint kVisibleBit = 30;
    const QDBusMessage reply = call(bus, object, QStringLiteral("org.a11y.atspi.Accessible"), QStringLiteral("GetState"));
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return true;
    // The state set arrives as 32-bit words, and states 0 to 31 sit in the first one. VISIBLE is
    // therefore tested there, with the mask 0x40000000.
    const QList<uint> states = qdbus_cast<QList<uint>>(reply.arguments().first());
    return states.isEmpty() || (states.first() & (1u << kVisibleBit)) != 0;
}

// The first object named `name` (of `role`, when given) whose frame lies within `within`, when given.
std::optional<QRect> search(QDBusConnection& bus, const Reference& object, const QString& name, const QString& role,
                            const std::optional<QRect>& within, int depth)
{
    // Bounds the recursion should the tree be very deep or lead back into itself. Windows start at
    // depth 1.
    if (depth > 40)
        return std::nullopt;
    // The role is asked for only after the name matched, which spares a blocking round trip for
    // nearly every object.
    if (property(bus, object, QStringLiteral("Name")) == name && (role.isEmpty() || roleName(bus, object) == role)) {
        // Coordinate type 0 asks for positions relative to the screen, which is what the pointer
        // and activeWindowFrame() use. The argument must be an unsigned 32-bit integer to fit the
        // method's signature.
        const QDBusMessage extents = call(bus, object, QStringLiteral("org.a11y.atspi.Component"),
                                          QStringLiteral("GetExtents"), {QVariant::fromValue(quint32(0))});
        if (extents.type() == QDBusMessage::ReplyMessage && !extents.arguments().isEmpty()) {
            int x = 0, y = 0, w = 0, h = 0;
            const QDBusArgument rect = extents.arguments().first().value<QDBusArgument>();
            rect.beginStructure();
            rect >> x >> y >> w >> h;
            rect.endStructure();
            // Only the centre has to lie within the window, since that is where a click goes: a
            // frame at 100,200 of 80 by 30 is judged by the point 139,214. A match that fails here
            // does not end the search; its children and later siblings are still tried.
            if (w > 0 && h > 0 && (!within || within->contains(QRect(x, y, w, h).center())))
                return QRect(x, y, w, h);
        }
    }
    for (const Reference& child : children(bus, object)) {
        if (auto frame = search(bus, child, name, role, within, depth + 1))
            return frame;
    }
    return std::nullopt;
}

} // namespace

AccessibilityTree::AccessibilityTree()
{
    qDBusRegisterMetaType<Reference>();
    qDBusRegisterMetaType<QList<Reference>>();
    // Accessibility has a bus of its own, whose address the session bus hands out. Without an
    // answer bus_ stays null and each find() returns nullopt.
    const QDBusMessage reply = QDBusConnection::sessionBus().call(QDBusMessage::createMethodCall(
        QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"), QStringLiteral("org.a11y.Bus"),
        QStringLiteral("GetAddress")));
    if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
        bus_ = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(reply.arguments().first().toString(), kBusName));
}

AccessibilityTree::~AccessibilityTree()
{
    // Our reference goes first: Qt closes a named connection only when no QDBusConnection object
    // still holds it.
    bus_.reset();
    QDBusConnection::disconnectFromBus(kBusName);
}

std::optional<QRect> AccessibilityTree::find(qint64 pid, const QString& name, const QString& role)
{
    return find(pid, name, role, std::nullopt);
}

std::optional<QRect> AccessibilityTree::find(qint64 pid, const QString& name, const QString& role,
                                             const std::optional<QRect>& within)
{
    if (!bus_ || !bus_->isConnected())
        return std::nullopt;
    for (const Reference& app : children(*bus_, {QStringLiteral("org.a11y.atspi.Registry"),
                                                 QDBusObjectPath(QStringLiteral("/org/a11y/atspi/accessible/root"))})) {
        // The registry root's children are the applications. The bus itself knows which process
        // owns each name; a failed lookup yields 0, which is no process's id.
        if (bus_->interface()->servicePid(app.service).value() != quint32(pid))
            continue;
        // Hidden windows (a closed overlay, the settings window not shown) hold most of the
        // application's objects and none with a frame: each search skips them, so that on a busy
        // machine it ends while a short-lived notice is still up.
        for (const Reference& window : children(*bus_, app)) {
            if (!isVisible(*bus_, window))
                continue;
            if (auto frame = search(*bus_, window, name, role, within, 1))
                return frame;
        }
    }
    return std::nullopt;
}

std::optional<QRect> AccessibilityTree::findInActiveWindow(qint64 pid, const QString& name, const QString& role)
{
    // Read anew on each call, so a caller that polls compares against where the window is now.
    const std::optional<QRect> window = activeWindowFrame();
    return window ? find(pid, name, role, window) : std::nullopt;
}

::testing::AssertionResult windowHasKeyboard(const QString& title)
{
    // The window manager shows the application's name after the title.
    if (testsupport::waitUntil([&] { return activeWindowName().startsWith(title); }))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "active: " << activeWindowName().toStdString();
}

::testing::AssertionResult menuShows(qint64 pid, int timeoutMs)
{
    // A menu is a window of the process that the window manager does not frame.
    const auto popupShown = [pid] {
        for (quint64 id : shownWindows(pid)) {
            QByteArray info;
            // A window that closes between the listing and this command only makes xwininfo fail,
            // and the loop moves on.
            if (run({QStringLiteral("xwininfo"), QStringLiteral("-id"), QString::number(id)}, &info) &&
                info.contains("Override Redirect State: yes"))
                return true;
        }
        return false;
    };
    if (testsupport::waitUntil(popupShown, timeoutMs))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "no menu shows";
}

quint64 activeWindow()
{
    QByteArray id;
    return run({QStringLiteral("xdotool"), QStringLiteral("getactivewindow")}, &id) ? id.toULongLong() : 0;
}

std::optional<quint64> shownWindow(qint64 pid, const QString& title)
{
    QByteArray windows;
    // Without --all, xdotool would accept a window that meets either condition, such as another
    // program's window with the same title.
    if (!run({QStringLiteral("xdotool"), QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--onlyvisible"),
              QStringLiteral("--pid"), QString::number(pid), QStringLiteral("--name"), title},
             &windows) ||
        windows.isEmpty())
        return std::nullopt;
    return windows.split('\n').last().toULongLong();
}

std::vector<quint64> shownWindows(qint64 pid)
{
    QByteArray ids;
    std::vector<quint64> windows;
    if (!run({QStringLiteral("xdotool"), QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
              QString::number(pid)},
             &ids))
        return windows;
    // Splitting an empty answer still gives one empty piece, which would otherwise become window
    // 0.
    for (const QByteArray& id : ids.split('\n'))
        if (!id.trimmed().isEmpty())
            windows.push_back(id.trimmed().toULongLong());
    return windows;
}

std::vector<quint64> stackingOrder()
{
    std::vector<quint64> order;
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return order;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // The length is counted in 32-bit units, so up to 4096 windows are read. A missing property
    // also returns Success, but with format 0 and no data, hence the further checks.
    if (XGetWindowProperty(display, DefaultRootWindow(display), XInternAtom(display, "_NET_CLIENT_LIST_STACKING", False),
                           0, 4096, False, XA_WINDOW, &type, &format, &count, &after, &data) == Success && data &&
        format == 32) {
        // Xlib delivers format 32 items as unsigned longs, 8 bytes each on 64-bit Linux, so they
        // must not be read as 32-bit integers. They are copied before XFree releases them.
        const auto* windows = reinterpret_cast<const unsigned long*>(data);
        order.assign(windows, windows + count);
    }
    if (data)
        XFree(data);
    XCloseDisplay(display);
    return order;
}

::testing::AssertionResult liesAbove(quint64 upper, quint64 lower)
{
    const std::vector<quint64> order = stackingOrder();
    const auto up = std::find(order.begin(), order.end(), upper);
    const auto low = std::find(order.begin(), order.end(), lower);
    if (up == order.end() || low == order.end())
        return ::testing::AssertionFailure() << "not stacked: " << upper << " or " << lower;
    // Later in the list means higher: with the order 5, 9, 7, window 7 lies above 5. A window does
    // not lie above itself.
    if (up > low)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "window " << upper << " lies below " << lower;
}

::testing::AssertionResult openOverlay(const TovanProcess& tovan, const QString& hotKey)
{
    const QString shownLine = QStringLiteral("overlay shown:");
    // Counted before the key press, so earlier showings in the log do not satisfy the wait: after
    // two, it waits for a third.
    const int shown = tovan.count(shownLine);
    if (!key(hotKey))
        return ::testing::AssertionFailure() << "xdotool could not press the hot key";
    if (!testsupport::waitUntil([&] { return tovan.count(shownLine) > shown; }))
        return ::testing::AssertionFailure() << "the overlay was not shown:\n" << tovan.log().toStdString();
    // The log line alone does not prove focus, and keys sent too early would go to the window that
    // had the keyboard before.
    if (!testsupport::waitUntil([&] { return activeWindowPid() == tovan.pid(); }))
        return ::testing::AssertionFailure() << "the overlay has no keyboard; active: " << activeWindowName().toStdString();
    return ::testing::AssertionSuccess();
}

void removeStoreAndSettings()
{
    // The suffixes are those of SQLite's write-ahead log and shared memory, which belong to the
    // store and must go with it. Removing a file that does not exist merely returns false, so a
    // first run passes.
    for (const char* suffix : {"", "-wal", "-shm"})
        QFile::remove(ModelContainerProvider::storeURL() + QLatin1String(suffix));
    QFile::remove(platform::Paths::settingsFile());
}

void markReturningUser()
{
    platform::UserDefaults settings(platform::Paths::settingsFile());
    SettingsKeys::hasCompletedWelcome.write(settings, true);
    SettingsKeys::historyCleanupMigrated.write(settings, true);
}

int historyCount()
{
    // Opens the store file anew for each count, since another process, the app, writes to it.
    platform::ModelContainer container(ModelContainerProvider::schema(), ModelContainerProvider::storeURL());
    return container.mainContext().fetchCount<ClipboardItem>();
}

::testing::AssertionResult copyIntoHistory(std::initializer_list<const char*> texts,
                                           std::unique_ptr<x11test::Helper>& owner)
{
    const int before = historyCount();
    int copied = 0;
    for (const char* text : texts) {
        owner = x11test::xclipOffer(QByteArray(text), QStringLiteral("UTF8_STRING"));
        ++copied;
        // The total must match exactly: starting from 3 items, two texts wait for 4, then 5. Each
        // text must therefore add an item of its own, and nothing else may be captured meanwhile.
        if (!testsupport::waitUntil([&] { return historyCount() == before + copied; }))
            return ::testing::AssertionFailure() << "not captured: " << text;
    }
    return ::testing::AssertionSuccess();
}

void AppOnTheDesktop::freshProfile(bool returningUser)
{
    ASSERT_TRUE(QDBusConnection::sessionBus().isConnected()) << "the private session bus is missing";
    // The removal comes first, as it would also delete the settings that markReturningUser()
    // writes.
    removeStoreAndSettings();
    if (returningUser)
        markReturningUser();
    x11test::setAccessibilityEnabled(true);
    // Child processes inherit this environment by default, so it has to be set before the app
    // starts.
    qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
}

void AppOnTheDesktop::launch()
{
    constexpr int kLaunchMs = 60000;
    tovan_ = std::make_unique<TovanProcess>();
    ASSERT_TRUE(tovan_->waitForCount(QStringLiteral("Launch finished: ready"), 1, kLaunchMs)) << log();
}

void AppOnTheDesktop::TearDown()
{
    // Resetting an empty pointer does nothing, so this also works for a test that stopped before
    // launch().
    target_.reset();
    tovan_.reset();
    xclip_.reset();
    x11test::setAccessibilityEnabled(false);
}

std::string AppOnTheDesktop::log() const
{
    return tovan_ ? tovan_->log().toStdString() : std::string();
}

} // namespace desktop
