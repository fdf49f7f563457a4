/*
 * Keeps one private Xlib connection for the process and answers synchronous queries on it: atoms,
 * window properties and server timestamps. The first call to shared() opens the display and
 * installs the process-wide error handler, which turns errors on that display into a running
 * count. ErrorTrap compares that count before and after a group of requests, while property reads
 * go by the call's status. cardinals() and bytes() both go through property() and then accept one
 * item size each.
 */
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QHash>

#include "Platform/X11Connection.h"

#include <X11/Xatom.h>

#include <atomic>
#include <climits>
#include <poll.h>

namespace platform::x11 {
namespace {
Display* privateDisplay = nullptr;
std::atomic<int> privateErrors = 0;
XErrorHandler previousHandler = nullptr;

// Xlib has one process-wide error handler; ours counts errors on our connection and hands
// everything else to the handler that was there before (Qt's).
int errorHandler(Display* display, XErrorEvent* event)
{
    // Xlib's default handler ends the process on a protocol error, so errors on this display are
    // only counted and not passed on.
    if (display == privateDisplay) {
        ++privateErrors;
        return 0;
    }
    return previousHandler ? previousHandler(display, event) : 0;
}
} // namespace

Connection* Connection::shared()
{
    // The first call's result is kept for the life of the process, nullptr included, so the first
    // call must come after the QGuiApplication exists.
    static Connection* connection = [] () -> Connection* {
        if (!qGuiApp || QGuiApplication::platformName() != QLatin1String("xcb"))
            return nullptr;
        auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        // A null name makes XOpenDisplay fall back to the DISPLAY environment variable.
        const char* name = x11 && x11->display() ? DisplayString(x11->display()) : nullptr;
        Display* display = XOpenDisplay(name);
        if (!display)
            return nullptr;
        // Set before the handler is installed, since the handler recognises this connection's
        // errors by comparing against it.
        privateDisplay = display;
        previousHandler = XSetErrorHandler(errorHandler);
        return new Connection(display);
    }();
    return connection;
}

Connection::Connection(Display* display) : display_(display), root_(DefaultRootWindow(display)) {}

Atom Connection::atom(const char* name)
{
    static QHash<QByteArray, Atom> cache;
    const QByteArray key(name);
    auto it = cache.constFind(key);
    if (it != cache.constEnd())
        return *it;
    // False asks the server to create an atom that does not exist yet. Each name costs one round
    // trip, later calls are served from the cache.
    const Atom value = XInternAtom(display_, name, False);
    cache.insert(key, value);
    return value;
}

QString Connection::atomName(Atom atom)
{
    // An unknown atom answers with an error in place of the reply: no name.
    char* name = XGetAtomName(display_, atom);
    if (!name)
        return {};
    QString result = QString::fromLatin1(name);
    XFree(name);
    return result;
}

int Connection::errorCount() const
{
    return privateErrors.load();
}

Connection::ErrorTrap::ErrorTrap(Connection& connection)
    : connection_(connection), previousErrors_(connection.errorCount())
{
}

Connection::ErrorTrap::~ErrorTrap() = default;

bool Connection::ErrorTrap::failed()
{
    // Requests are buffered and their errors arrive later; the sync forces both through, so the
    // count is complete when compared. With 3 errors at construction and 4 now, a request failed.
    XSync(connection_.display(), False);
    return connection_.errorCount() != previousErrors_;
}

std::optional<Time> Connection::serverTime(int timeoutMs)
{
    if (timeWindow_ == None) {
        XSetWindowAttributes attributes{};
        attributes.event_mask = PropertyChangeMask;
        timeWindow_ = XCreateWindow(display_, root_, -10, -10, 1, 1, 0, CopyFromParent, InputOnly, CopyFromParent,
                                    CWEventMask, &attributes);
    }
    // Appending zero bytes leaves the property's contents alone but still raises a PropertyNotify,
    // which carries the server's time.
    XChangeProperty(display_, timeWindow_, atom("TOVAN_TIMESTAMP"), XA_INTEGER, 8, PropModeAppend, nullptr, 0);
    XFlush(display_);
    const QDeadlineTimer deadline(timeoutMs);
    XEvent event;
    for (;;) {
        if (XCheckTypedWindowEvent(display_, timeWindow_, PropertyNotify, &event))
            return event.xproperty.time;
        const qint64 remaining = deadline.remainingTime();
        if (remaining <= 0)
            return std::nullopt;
        // Sleeps until the socket has data or the remaining time is up. Other events can wake it
        // too, so the loop looks for the notify again and recomputes the time left.
        pollfd fd{ConnectionNumber(display_), POLLIN, 0};
        ::poll(&fd, 1, int(std::min<qint64>(remaining, INT_MAX)));
        XPending(display_); // reads what arrived into the queue
    }
}

std::optional<Connection::Property> Connection::property(Window window, const char* name, Atom type)
{
    // No sync needed: a failed request (a window that is gone) answers with its error in place
    // of the reply, which Xlib reports as the call's status and counts on this connection.
    Property result;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const int status = XGetWindowProperty(display_, window, atom(name), 0, LONG_MAX / 4, False, type, &result.type,
                                          &result.format, &count, &after, &data);
    // On a type mismatch Xlib still reports success, with the actual type and no items, so the
    // type is compared here as well.
    const bool ok = status == Success && data && result.type != None
        && (type == AnyPropertyType || result.type == type);
    if (ok) {
        // Format-32 items are longs in Xlib's representation.
        const size_t unit = result.format == 32 ? sizeof(long) : size_t(result.format / 8);
        result.bytes = QByteArray(reinterpret_cast<const char*>(data), qsizetype(count * unit));
        result.count = count;
    }
    if (data)
        XFree(data);
    if (!ok)
        return std::nullopt;
    return result;
}

std::optional<std::vector<unsigned long>> Connection::cardinals(Window window, const char* name, Atom type)
{
    const auto p = property(window, name, type);
    if (!p || p->format != 32)
        return std::nullopt;
    // The bytes hold whole longs here: three items take 24 bytes where long has 8, so the count
    // comes from the property and not from the byte size.
    const auto* items = reinterpret_cast<const unsigned long*>(p->bytes.constData());
    return std::vector<unsigned long>(items, items + p->count);
}

std::optional<QByteArray> Connection::bytes(Window window, const char* name, Atom type)
{
    const auto p = property(window, name, type);
    if (!p || p->format != 8)
        return std::nullopt;
    return p->bytes;
}

} // namespace platform::x11
