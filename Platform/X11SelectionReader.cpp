/*
 * Asks the owner of the X11 clipboard for its content in one chosen format and waits only a
 * bounded time for the answer. Both targets() and read() go through convert(), which has the owner
 * write into a property on a throwaway window, waits for the notice, takes the property and, for
 * an incremental transfer, goes on chunk by chunk. An empty optional covers no owner, refusal,
 * oversize and timeout alike; timedOut_ tells the timeout apart until the next conversion resets
 * it.
 */
#include <QDeadlineTimer>

#include "Platform/X11SelectionReader.h"
#include "Platform/X11Connection.h"

#include <X11/Xatom.h>

#include <climits>
#include <poll.h>

namespace platform {
namespace {
using x11::Connection;

// Waits for an event on `window` matching `match`, dropping anything else (a late answer to
// an earlier, abandoned request goes to a window that no longer exists).
template <typename Match>
bool waitForEvent(Display* display, Window window, XEvent& event, int responseMs, const QDeadlineTimer& total,
                  Match match)
{
    // Restarts with each call, so it bounds the wait for one answer or one chunk, while total
    // keeps running across calls and bounds the transfer.
    QDeadlineTimer response(responseMs);
    XFlush(display);
    for (;;) {
        // The queue is drained before polling because Xlib may already have read the answer off
        // the socket; poll() would then sleep although the event is in memory.
        while (XPending(display) > 0) {
            XNextEvent(display, &event);
            if (event.xany.window == window && match(event))
                return true;
        }
        const qint64 remaining = std::min(response.remainingTime(), total.remainingTime());
        if (remaining <= 0)
            return false;
        // The result of poll() is not needed: after a timeout, a signal or new data, the loop
        // looks at the queue and both deadlines again.
        pollfd fd{ConnectionNumber(display), POLLIN, 0};
        ::poll(&fd, 1, int(std::min<qint64>(remaining, INT_MAX)));
    }
}

// Reads and deletes the whole property; false when it cannot be read.
bool takeProperty(Display* display, Window window, Atom property, qint64 maxBytes, QByteArray& out, Atom& type,
                  int& format)
{
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // The request counts in 4-byte units, so the cap rounds up: a maxBytes of 10 gives 10 / 4 + 1
    // = 3 units, or 12 bytes.
    const long maxLongs = long(std::min<qint64>(maxBytes / 4 + 1, LONG_MAX / 4));
    if (XGetWindowProperty(display, window, property, 0, maxLongs, True, AnyPropertyType, &type, &format, &count,
                           &after, &data) != Success)
        return false;
    // The server deletes a property only once it is read to its end, so an oversized one stays
    // until its window is destroyed.
    if (after > 0) { // larger than the cap: refuse rather than truncate
        if (data)
            XFree(data);
        return false;
    }
    if (data) {
        // Format-32 items are longs in Xlib's representation; keep them as such for the caller.
        const qsizetype unit = format == 32 ? qsizetype(sizeof(long)) : format / 8;
        // Where long has 8 bytes, three format-32 items take 24 bytes here, though only 12 in the
        // protocol.
        out.append(reinterpret_cast<const char*>(data), qsizetype(count) * unit);
        XFree(data);
    }
    return true;
}
} // namespace

X11SelectionReader::X11SelectionReader(Limits limits) : limits_(limits) {}
X11SelectionReader::X11SelectionReader() : limits_() {}

bool X11SelectionReader::isAvailable()
{
    return Connection::shared() != nullptr;
}

bool X11SelectionReader::hasOwner()
{
    Connection* c = Connection::shared();
    return c && XGetSelectionOwner(c->display(), c->atom("CLIPBOARD")) != None;
}

std::optional<X11SelectionReader::Reply> X11SelectionReader::convert(const char* target)
{
    timedOut_ = false;
    Connection* c = Connection::shared();
    if (!c)
        return std::nullopt;
    Display* display = c->display();
    const Atom selection = c->atom("CLIPBOARD");
    if (XGetSelectionOwner(display, selection) == None)
        return std::nullopt;

    // A fresh requestor window per read keeps every transfer's events apart.
    XSetWindowAttributes attributes{};
    attributes.event_mask = PropertyChangeMask;
    const Window window = XCreateWindow(display, c->root(), -10, -10, 1, 1, 0, CopyFromParent, InputOnly,
                                        CopyFromParent, CWEventMask, &attributes);
    // Destroys the window on every return path below, including timeouts and refusals.
    struct Cleanup {
        Display* d;
        Window w;
        ~Cleanup()
        {
            XDestroyWindow(d, w);
            XFlush(d);
        }
    } cleanup{display, window};

    const Atom property = c->atom("TOVAN_SELECTION");
    const Atom targetAtom = c->atom(target);
    const QDeadlineTimer total(limits_.totalTimeoutMs);
    XConvertSelection(display, selection, targetAtom, property, window, CurrentTime);

    XEvent event;
    if (!waitForEvent(display, window, event, limits_.responseTimeoutMs, total,
                      [](const XEvent& e) { return e.type == SelectionNotify; })) {
        timedOut_ = true;
        return std::nullopt;
    }
    if (event.xselection.property == None)
        return std::nullopt; // the owner refused this target

    Reply reply;
    Atom type = None;
    if (!takeProperty(display, window, property, limits_.maxBytes, reply.data, type, reply.format))
        return std::nullopt;

    if (type == c->atom("INCR")) {
        // Incremental transfer: deleting the property (done above) asks for the next chunk;
        // an empty chunk ends it.
        reply.data.clear();
        for (;;) {
            // Our own deletion of the property also raises a PropertyNotify, so the state must be
            // checked; otherwise it would pass for a new chunk.
            if (!waitForEvent(display, window, event, limits_.responseTimeoutMs, total, [&](const XEvent& e) {
                    return e.type == PropertyNotify && e.xproperty.atom == property
                        && e.xproperty.state == PropertyNewValue;
                })) {
                timedOut_ = true;
                return std::nullopt;
            }
            QByteArray chunk;
            if (!takeProperty(display, window, property, limits_.maxBytes, chunk, type, reply.format))
                return std::nullopt;
            if (chunk.isEmpty())
                break;
            // takeProperty() limits each chunk only; this check limits their sum.
            if (reply.data.size() + chunk.size() > limits_.maxBytes)
                return std::nullopt;
            reply.data.append(chunk);
        }
    }
    reply.type = type == None ? QString() : c->atomName(type);
    return reply;
}

std::optional<QStringList> X11SelectionReader::targets()
{
    const auto reply = convert("TARGETS");
    // Only format-32 data is laid out as longs, which the cast below relies on.
    if (!reply || reply->format != 32)
        return std::nullopt;
    Connection* c = Connection::shared();
    const auto* longs = reinterpret_cast<const unsigned long*>(reply->data.constData());
    std::vector<Atom> atoms(longs, longs + reply->data.size() / qsizetype(sizeof(unsigned long)));
    QStringList names;
    if (atoms.empty())
        return names;
    // One round trip for all names; an owner listing a bogus atom gets the slow path.
    std::vector<char*> raw(atoms.size(), nullptr);
    Connection::ErrorTrap trap(*c);
    if (XGetAtomNames(c->display(), atoms.data(), int(atoms.size()), raw.data()) && !trap.failed()) {
        for (char* name : raw) {
            if (name) {
                names.append(QString::fromLatin1(name));
                XFree(name);
            }
        }
        return names;
    }
    // Asks for each name singly, so one bad atom costs only its own entry.
    for (Atom atom : atoms)
        if (const QString name = c->atomName(atom); !name.isEmpty())
            names.append(name);
    return names;
}

std::optional<QByteArray> X11SelectionReader::read(const QString& target)
{
    // The temporary Latin-1 copy lives until the full expression ends, so the pointer stays valid
    // throughout convert().
    const auto reply = convert(target.toLatin1().constData());
    if (!reply)
        return std::nullopt;
    return reply->data;
}

} // namespace platform
