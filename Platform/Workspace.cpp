/*
 * Finds, describes and activates the windows of running applications, through an X11
 * implementation or an empty one that Workspace::shared() picks once. In the X11 case a window
 * comes from the active window, the input focus or the client list, and describe() turns it into a
 * RunningApp by reading its process id and class. Names come from desktopEntryName(), whose cache
 * is shared between threads and guarded by a mutex. Most X11 methods use the shared Connection,
 * while runningApplications() opens its own so that it can run off the main thread.
 */
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QMutex>
#include <QStandardPaths>

#include "Platform/Workspace.h"
#include "Platform/X11Connection.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstring>
#include <numeric>

#include <cerrno>
#include <csignal>
#include <unistd.h>

namespace platform {
namespace {
using x11::Connection;

bool processAlive(qint64 pid)
{
    // Zero and negative values address process groups in kill(), so they must not reach it.
    if (pid <= 0)
        return false;
    // Signal 0 delivers nothing and only checks that the process exists. EPERM means it exists but
    // belongs to somebody else, which still counts as alive.
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

class X11Workspace final : public Workspace {
public:
    std::optional<RunningApp> frontmostApplication() override
    {
        Connection* c = Connection::shared();
        if (!c)
            return std::nullopt;
        Window window = None;
        // A window manager publishes the active client window itself. Without one only the input
        // focus is known, and that may be a window deep inside the application, so the code climbs
        // to the root's child and then looks below it for the client.
        if (hasWindowManager(*c)) {
            const auto active = c->cardinals(c->root(), "_NET_ACTIVE_WINDOW", XA_WINDOW);
            if (active && !active->empty())
                window = Window(active->front());
        } else {
            Window focus = None;
            int revert = 0;
            XGetInputFocus(c->display(), &focus, &revert);
            // None and PointerRoot are special focus values, not windows that could be queried.
            if (focus != None && focus != PointerRoot)
                window = clientWindow(*c, topLevel(*c, focus));
        }
        if (window == None)
            return std::nullopt;
        return describe(*c, window);
    }

    std::optional<RunningApp> runningApplication(qint64 pid) override
    {
        if (!processAlive(pid))
            return std::nullopt;
        if (Connection* c = Connection::shared()) {
            // The process id is compared again because describe() reads the window afresh, and the
            // window may have changed or vanished since it was found. On a mismatch the answer
            // falls back to what the process id alone can tell.
            if (const Window window = windowOfProcess(*c, pid))
                if (auto app = describe(*c, window); app && app->pid == pid)
                    return app;
        }
        RunningApp app;
        app.pid = pid;
        // Our own process gets the same identifier that runningApplications() uses to leave us
        // out. For other processes the application id stays unset and only the name is filled in.
        if (pid == ownPid()) {
            app.appId = ownIdentifier();
            app.name = ownIdentifier();
        } else {
            app.name = processName(pid);
        }
        return app;
    }

    std::vector<RunningApp> runningApplications() override
    {
        // A connection of the calling thread's own, over xcb: thread-safe, and a window that
        // vanishes meanwhile answers with an error reply instead of an Xlib error handler.
        xcb_connection_t* c = xcb_connect(nullptr, nullptr);
        // xcb_connect() returns an object even when it fails, so the error has to be asked for,
        // and the failed connection still has to be released.
        if (xcb_connection_has_error(c)) {
            xcb_disconnect(c);
            return {};
        }
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        const auto intern = [c](const char* name) {
            xcb_intern_atom_reply_t* reply
                = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(strlen(name)), name), nullptr);
            const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
            free(reply);
            return atom;
        };
        const xcb_atom_t clientList = intern("_NET_CLIENT_LIST");
        const xcb_atom_t wmPid = intern("_NET_WM_PID");
        std::vector<xcb_window_t> windows;
        if (xcb_get_property_reply_t* reply = xcb_get_property_reply(
                c, xcb_get_property(c, 0, root, clientList, XCB_ATOM_WINDOW, 0, 65536), nullptr)) {
            if (reply->format == 32) {
                const auto* items = static_cast<const xcb_window_t*>(xcb_get_property_value(reply));
                // The reply counts its value in bytes and each window id takes four, so 40 bytes
                // give 10 windows.
                windows.assign(items, items + xcb_get_property_value_length(reply) / 4);
            }
            free(reply);
        }
        // All requests first, then the replies: one round trip in all.
        std::vector<std::pair<xcb_get_property_cookie_t, xcb_get_property_cookie_t>> cookies;
        // The cookies keep the order of `windows`, so index i below pairs a window with its own
        // two replies.
        for (xcb_window_t window : windows)
            cookies.push_back({xcb_get_property(c, 0, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256),
                               xcb_get_property(c, 0, window, wmPid, XCB_ATOM_CARDINAL, 0, 1)});
        std::vector<RunningApp> apps;
        // Holds display names already listed, so an application with several windows appears once,
        // represented by its first window in the client list.
        QSet<QString> seen;
        for (size_t i = 0; i < windows.size(); ++i) {
            RunningApp app;
            app.window = windows[i];
            if (xcb_get_property_reply_t* reply = xcb_get_property_reply(c, cookies[i].first, nullptr)) {
                // "instance\0class\0"
                const QList<QByteArray> parts = QByteArray(static_cast<const char*>(xcb_get_property_value(reply)),
                                                           xcb_get_property_value_length(reply))
                                                    .split('\0');
                // Splitting "term\0Term\0" gives "term", "Term" and an empty tail, so the class is
                // the second part. A missing property gives a single empty part and leaves the id
                // unset.
                if (parts.size() >= 2 && !parts[1].isEmpty())
                    app.appId = QString::fromLocal8Bit(parts[1]);
                free(reply);
            }
            if (xcb_get_property_reply_t* reply = xcb_get_property_reply(c, cookies[i].second, nullptr)) {
                // Exactly one 32-bit value is accepted. Anything else leaves the process id at its
                // default.
                if (reply->format == 32 && xcb_get_property_value_length(reply) == 4)
                    app.pid = *static_cast<const uint32_t*>(xcb_get_property_value(reply));
                free(reply);
            }
            // Windows without a class are skipped, since it is the source of the name here. Our
            // own windows are recognised by process id, or by class when they do not carry the id.
            if (!app.appId || app.pid == ownPid() || *app.appId == ownIdentifier())
                continue;
            app.name = desktopEntryName(*app.appId).value_or(*app.appId);
            if (!seen.contains(app.name)) {
                seen.insert(app.name);
                apps.push_back(app);
            }
        }
        xcb_disconnect(c);
        // Ordered through an index, so the entries are moved once rather than swapped: GCC 12
        // misreads swapping their optional members as reading uninitialised memory.
        std::vector<std::size_t> order(apps.size());
        // For the names "Viewer" and "Atlas" the index starts as {0, 1} and sorts to {1, 0}. It
        // remains a permutation, so the loop below moves from each entry exactly once.
        std::iota(order.begin(), order.end(), std::size_t{0});
        std::sort(order.begin(), order.end(),
                  [&apps](std::size_t a, std::size_t b) { return apps[a].name.localeAwareCompare(apps[b].name) < 0; });
        std::vector<RunningApp> ordered;
        ordered.reserve(apps.size());
        for (const std::size_t i : order)
            ordered.push_back(std::move(apps[i]));
        return ordered;
    }

    bool activate(qint64 pid) override
    {
        Connection* c = Connection::shared();
        if (!c)
            return false;
        // An unknown process gives None, which activateWindow() answers with false.
        return activateWindow(*c, windowOfProcess(*c, pid));
    }

    bool activate(const RunningApp& app) override
    {
        Connection* c = Connection::shared();
        if (!c)
            return false;
        // The window itself while it is still the application's; a window id can be reused.
        if (app.window != 0) {
            // Example: a stored window whose _NET_WM_PID now says 900 while the application has
            // 700 is not activated. The search by process id takes over instead.
            const auto pid = c->cardinals(Window(app.window), "_NET_WM_PID", XA_CARDINAL);
            if (pid && !pid->empty() && qint64(pid->front()) == app.pid)
                return activateWindow(*c, Window(app.window));
        }
        return activateWindow(*c, windowOfProcess(*c, app.pid));
    }

    QImage icon(const RunningApp& app, int preferredSize) override
    {
        Connection* c = Connection::shared();
        if (!c || app.window == 0)
            return {};
        const auto data = c->cardinals(Window(app.window), "_NET_WM_ICON", XA_CARDINAL);
        if (!data)
            return {};
        // A sequence of (width, height, width*height ARGB pixels).
        const std::vector<unsigned long>& v = *data;
        // The size of the data doubles as "nothing found", since no icon can start there.
        size_t best = v.size();
        int bestScore = INT_MAX;
        for (size_t i = 0; i + 2 <= v.size();) {
            const unsigned long w = v[i], h = v[i + 1];
            // Dividing instead of multiplying checks that all pixels are present: a 16x16 icon
            // with 256 values left gives 16 and passes, with 255 it gives 15 and ends the scan.
            // After a bad header the next icon's position is unknown, so the loop stops but keeps
            // the best one so far.
            if (w == 0 || h == 0 || w > 4096 || h > 4096 || (v.size() - i - 2) / w < h)
                break;
            // Only the width is compared, and the first icon wins a tie. With 48 preferred and
            // widths 16, 32 and 64 the scores are 32, 16 and 16, so 32 is chosen.
            const int score = std::abs(int(w) - preferredSize);
            if (score < bestScore) {
                bestScore = score;
                best = i;
            }
            // Steps over the two size values and the pixels to the next header.
            i += 2 + w * h;
        }
        if (best == v.size())
            return {};
        const int w = int(v[best]), h = int(v[best + 1]);
        QImage image(w, h, QImage::Format_ARGB32);
        for (int y = 0; y < h; ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            // Each value arrives in an unsigned long, which may be 64 bits wide, with the pixel in
            // the low 32 bits. The 2 skips the width and height, and rows follow one another
            // without padding.
            for (int x = 0; x < w; ++x)
                line[x] = QRgb(v[best + 2 + size_t(y) * size_t(w) + size_t(x)] & 0xffffffffu);
        }
        return image;
    }

    bool isSensitive(const RunningApp& app) override
    {
        // The class check comes first because it needs no D-Bus call. After it, an active screen
        // saver makes whichever application was passed sensitive.
        if (app.appId && screenLockerClasses().contains(app.appId->toLower()))
            return true;
        return isScreenSaverActive();
    }

private:
    static bool hasWindowManager(Connection& c)
    {
        // The property must exist and name a window. An empty list or None counts as no window
        // manager.
        const auto check = c.cardinals(c.root(), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
        return check && !check->empty() && check->front() != None;
    }

    static bool activateWindow(Connection& c, Window window)
    {
        if (window == None)
            return false;
        Display* display = c.display();
        // Set up before the first request, so that an error about a window that has vanished ends
        // up in the return value.
        Connection::ErrorTrap trap(c);
        if (hasWindowManager(c)) {
            // EWMH: ask the window manager; source 2 = a pager acting for the user.
            XEvent event{};
            event.xclient.type = ClientMessage;
            event.xclient.window = window;
            event.xclient.message_type = c.atom("_NET_ACTIVE_WINDOW");
            event.xclient.format = 32;
            event.xclient.data.l[0] = 2;
            event.xclient.data.l[1] = CurrentTime;
            event.xclient.data.l[2] = None;
            // Success here means the request raised no X error. The window manager still decides
            // whether to follow it.
            XSendEvent(display, c.root(), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
        } else {
            // Mapping comes before focusing because X refuses the focus to a window that is not
            // viewable.
            XMapRaised(display, window);
            XSetInputFocus(display, window, RevertToParent, CurrentTime);
        }
        return !trap.failed();
    }

    // The ancestor of `window` that is a child of the root.
    static Window topLevel(Connection& c, Window window)
    {
        Connection::ErrorTrap trap(c);
        // For root > frame > client > button, starting at the button climbs through client to
        // frame and returns the frame. The depth limit ends the climb if the tree keeps changing
        // under it.
        for (int depth = 0; depth < 64 && window != None; ++depth) {
            Window root = None, parent = None;
            Window* children = nullptr;
            unsigned int count = 0;
            if (!XQueryTree(c.display(), window, &root, &parent, &children, &count))
                return None;
            // Xlib allocates the child list even though only the parent is wanted here, so it has
            // to be freed on each step.
            if (children)
                XFree(children);
            if (parent == root || parent == None)
                return window;
            window = parent;
        }
        return None;
    }

    // The window under `frame` that carries WM_STATE (the client), else `frame` itself.
    static Window clientWindow(Connection& c, Window frame)
    {
        if (frame == None)
            return None;
        const Atom wmState = c.atom("WM_STATE");
        // Searches breadth first, so the match nearest to the frame wins. The frame itself is
        // tested first, which covers a client that has no decoration around it. At most 256
        // windows are examined.
        std::vector<Window> queue{frame};
        for (size_t i = 0; i < queue.size() && i < 256; ++i) {
            const Window w = queue[i];
            Connection::ErrorTrap trap(c);
            Atom type = None;
            int format = 0;
            unsigned long n = 0, after = 0;
            unsigned char* data = nullptr;
            // A length of 0 fetches no content: the returned type alone tells whether the property
            // exists. Xlib may still allocate a buffer, which is freed before the answer is used.
            if (XGetWindowProperty(c.display(), w, wmState, 0, 0, False, AnyPropertyType, &type, &format, &n,
                                   &after, &data) == Success) {
                if (data)
                    XFree(data);
                if (type != None)
                    return w;
            }
            Window root = None, parent = None;
            Window* children = nullptr;
            unsigned int count = 0;
            if (XQueryTree(c.display(), w, &root, &parent, &children, &count) && children) {
                // Appending may reallocate the vector while the loop runs. That is why the loop
                // goes by index and `w` is a copy rather than a reference.
                queue.insert(queue.end(), children, children + count);
                XFree(children);
            }
        }
        return frame;
    }

    static std::optional<RunningApp> describe(Connection& c, Window window)
    {
        RunningApp app;
        app.window = window;
        if (const auto pid = c.cardinals(window, "_NET_WM_PID", XA_CARDINAL); pid && !pid->empty())
            app.pid = qint64(pid->front());
        if (const auto wmClass = c.bytes(window, "WM_CLASS", XA_STRING)) {
            // "instance\0class\0"
            const QList<QByteArray> parts = wmClass->split('\0');
            if (parts.size() >= 2 && !parts[1].isEmpty())
                app.appId = QString::fromLocal8Bit(parts[1]);
        }
        if (app.pid == 0 && !app.appId)
            return std::nullopt; // e.g. the window vanished meanwhile
        // A process id of 0 means the window did not state one, so such an application is not
        // reported as terminated.
        app.isTerminated = app.pid > 0 && !processAlive(app.pid);
        if (app.appId)
            app.name = desktopEntryName(*app.appId).value_or(*app.appId);
        else
            app.name = processName(app.pid);
        return app;
    }

    static Window windowOfProcess(Connection& c, qint64 pid)
    {
        std::vector<unsigned long> candidates;
        // The client list already holds client windows. Without it the root's children may be
        // frames, so each is resolved to its client first.
        if (const auto list = c.cardinals(c.root(), "_NET_CLIENT_LIST", XA_WINDOW); list && !list->empty()) {
            candidates = *list;
        } else {
            Connection::ErrorTrap trap(c);
            Window root = None, parent = None;
            Window* children = nullptr;
            unsigned int count = 0;
            if (XQueryTree(c.display(), c.root(), &root, &parent, &children, &count) && children) {
                for (unsigned int i = 0; i < count; ++i)
                    candidates.push_back(clientWindow(c, children[i]));
                XFree(children);
            }
        }
        // Newest last in _NET_CLIENT_LIST; prefer a viewable window.
        Window found = None;
        // Walks backwards and returns the first viewable match. If a process has an older visible
        // window and two newer hidden ones, the visible one is returned. If all three are hidden,
        // the newest is, because `found` is set only once.
        for (auto it = candidates.rbegin(); it != candidates.rend(); ++it) {
            // The process id is compared first, so attributes are requested only for windows of
            // the right process.
            const auto p = c.cardinals(Window(*it), "_NET_WM_PID", XA_CARDINAL);
            if (!p || p->empty() || qint64(p->front()) != pid)
                continue;
            XWindowAttributes attributes{};
            Connection::ErrorTrap trap(c);
            if (XGetWindowAttributes(c.display(), Window(*it), &attributes) && attributes.map_state == IsViewable)
                return Window(*it);
            if (found == None)
                found = Window(*it);
        }
        return found;
    }
};

// Stands in when there is no X connection, so callers need no null check. It knows no applications
// and activates nothing, but still recognises screen lockers by class, without asking the screen
// saver service.
class NoWorkspace final : public Workspace {
public:
    std::optional<RunningApp> frontmostApplication() override { return std::nullopt; }
    std::optional<RunningApp> runningApplication(qint64) override { return std::nullopt; }
    std::vector<RunningApp> runningApplications() override { return {}; }
    bool activate(qint64) override { return false; }
    bool activate(const RunningApp&) override { return false; }
    QImage icon(const RunningApp&, int) override { return {}; }
    bool isSensitive(const RunningApp& app) override
    {
        return app.appId && screenLockerClasses().contains(app.appId->toLower());
    }
};

QString readDesktopName(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    const QLocale locale;
    const QString full = locale.name();                  // "de_DE"
    const QString language = full.section(u'_', 0, 0);  // "de"
    QString plain, byLanguage, byFull;
    bool inEntry = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        // Only the [Desktop Entry] group counts. Later groups, such as those for actions, have
        // Name keys of their own that would overwrite the application's name, so reading ends at
        // the next group header.
        if (line.startsWith(u'[')) {
            if (inEntry)
                break;
            inEntry = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (!inEntry)
            continue;
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0)
            continue;
        // Trimming both sides accepts "Name = Files" as well as "Name=Files".
        const QString key = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1).trimmed();
        if (key == QLatin1String("Name"))
            plain = value;
        else if (key == QStringLiteral("Name[%1]").arg(full))
            byFull = value;
        else if (key == QStringLiteral("Name[%1]").arg(language))
            byLanguage = value;
    }
    // The most specific translation wins. Under de_DE, a file with Name=Files and Name[de]=Dateien
    // gives "Dateien", and Name[de_DE] would win over both. The result is empty when the file has
    // no name, which desktopEntryName() treats as no match.
    return !byFull.isEmpty() ? byFull : !byLanguage.isEmpty() ? byLanguage : plain;
}

QString startupWMClass(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        // 15 is the length of "StartupWMClass=". The first such line decides. A file without one
        // gives an empty string, which cannot match because desktopEntryName() turns empty classes
        // away.
        if (line.startsWith("StartupWMClass="))
            return QString::fromUtf8(line.mid(15)).trimmed();
    }
    return {};
}
} // namespace

Workspace& Workspace::shared()
{
    // The choice is made on the first call and kept for the life of the process, so an X server
    // that becomes available later is not picked up. The instance is never deleted.
    static Workspace* instance = [] () -> Workspace* {
        if (Connection::shared())
            return new X11Workspace;
        return new NoWorkspace;
    }();
    return *instance;
}

qint64 Workspace::ownPid()
{
    return qint64(::getpid());
}

QString Workspace::ownIdentifier()
{
    // The class Qt puts in our windows' WM_CLASS: the application name, else the program
    // name with a capital first letter.
    QString name = QCoreApplication::applicationName();
    // Without an application name, a program started as /opt/bin/demo becomes "Demo". The result
    // must equal the class of our windows, or runningApplications() could list ourselves.
    if (name.isEmpty() && !QCoreApplication::arguments().isEmpty()) {
        name = QFileInfo(QCoreApplication::arguments().constFirst()).fileName();
        if (!name.isEmpty())
            name[0] = name[0].toUpper();
    }
    // The constant keeps the identifier from ever being empty.
    return name.isEmpty() ? QStringLiteral("com.marbletab.app") : name;
}

const QSet<QString>& Workspace::screenLockerClasses()
{
    // Entries must be lower case, because both callers lower the window class before looking it
    // up.
    static const QSet<QString> classes = {
        QStringLiteral("xscreensaver"),        QStringLiteral("i3lock"),
        QStringLiteral("swaylock"),            QStringLiteral("xsecurelock"),
        QStringLiteral("light-locker"),        QStringLiteral("gnome-screensaver"),
        QStringLiteral("kscreenlocker_greet"), QStringLiteral("cinnamon-screensaver"),
        QStringLiteral("mate-screensaver"),    QStringLiteral("xfce4-screensaver"),
        QStringLiteral("slock"),               QStringLiteral("xlock"),
        QStringLiteral("xtrlock"),             QStringLiteral("physlock"),
        QStringLiteral("betterlockscreen"),    QStringLiteral("lightdm-gtk-greeter"),
    };
    return classes;
}

bool Workspace::isScreenSaverActive()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    const QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("/org/freedesktop/ScreenSaver"),
        QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("GetActive"));
    // Blocks the caller for at most 200 ms. A timeout or a missing service comes back as an error
    // message rather than a reply, and counts as not active.
    const QDBusMessage reply = bus.call(call, QDBus::Block, 200);
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()
        && reply.arguments().constFirst().toBool();
}

QString Workspace::processName(qint64 pid)
{
    // The kernel keeps at most 15 characters of the name here and ends it with a newline, hence
    // the trimming. A process that has exited has no such file, which gives an empty name.
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
    if (!comm.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(comm.readAll()).trimmed();
}

std::optional<QString> Workspace::desktopEntryName(const QString& windowClass)
{
    if (windowClass.isEmpty())
        return std::nullopt;
    // Asked from the capture on the main thread and from the running-applications list off it.
    static QMutex mutex;
    // Misses are stored too, as an empty optional, so a class without a desktop entry does not
    // cause a new scan each time. Entries are not refreshed while the process runs.
    static QHash<QString, std::optional<QString>> cache;
    {
        // The lock covers only the lookup and is released before the files are read, so a slow
        // scan does not hold up the other thread. Two threads may then scan for the same class,
        // and the later insert replaces the earlier one.
        const QMutexLocker lock(&mutex);
        if (const auto it = cache.constFind(windowClass); it != cache.constEnd())
            return *it;
    }
    std::optional<QString> result;
    const QStringList folders = QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation);
    const QString wanted = windowClass.toLower();
    // First by file name, then by StartupWMClass.
    for (const QString& folder : folders) {
        const QDir dir(folder);
        for (const QString& file : dir.entryList({QStringLiteral("*.desktop")}, QDir::Files)) {
            // Drops the 8 characters of ".desktop". For "org.example.Viewer.desktop" this leaves
            // "org.example.viewer", which matches the class "Viewer" through the ending ".viewer".
            // The dot in the comparison keeps "Viewer" from matching "imageviewer".
            const QString base = file.chopped(8).toLower();
            if (base == wanted || base.endsWith(u'.' + wanted)) {
                const QString name = readDesktopName(dir.filePath(file));
                // An entry without a name does not end the search, so a later file can still
                // supply one.
                if (!name.isEmpty()) {
                    result = name;
                    break;
                }
            }
        }
        // Leaves the outer loop as well, so the first folder with a match takes precedence over
        // the later ones.
        if (result)
            break;
    }
    // Runs only when no file name matched, as it has to open the desktop files one by one to
    // compare their StartupWMClass. The test of `result` in the condition ends the outer loop
    // after a hit.
    for (int i = 0; !result && i < folders.size(); ++i) {
        const QDir dir(folders[i]);
        for (const QString& file : dir.entryList({QStringLiteral("*.desktop")}, QDir::Files)) {
            if (startupWMClass(dir.filePath(file)).compare(windowClass, Qt::CaseInsensitive) == 0) {
                const QString name = readDesktopName(dir.filePath(file));
                if (!name.isEmpty()) {
                    result = name;
                    break;
                }
            }
        }
    }
    const QMutexLocker lock(&mutex);
    cache.insert(windowClass, result);
    return result;
}

} // namespace platform
