/*
 * Opens its own X connection and turns the events read from it into Qt signals. The constructor
 * selects the events, takes first readings of the desktop number and the compositor's owner, and
 * hands the socket to a notifier; from then on readEvents drains the queue, updates the state in
 * Impl and emits. catchUp runs the same drain after a round trip, so signals can also fire inside
 * that call. Without a connection the methods return early or report the initial state.
 */
#include "Platform/DesktopEventMonitor.h"

#include "Platform/Logging.h"

#include <QGuiApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <xcb/xcb.h>
#include <xcb/xfixes.h>
#include <xcb/xinput.h>

#include <X11/Xlib.h>

#include <cstdlib>
#include <optional>
#include <set>

TOVAN_LOGGING_CATEGORY(lcDesktopEvents, "DesktopEventMonitor")

namespace platform {

namespace {

// Creates the atom if it does not exist yet, so that later events match even when no client has
// used the name before.
xcb_atom_t internAtom(xcb_connection_t* c, const QByteArray& name)
{
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(name.size()), name.constData()), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return atom;
}

// Frees an xcb reply, which the caller owns, at the end of the scope; a null reply is fine. Don't
// copy one: both copies would free the same block.
template <typename Reply>
struct Freed {
    Reply* reply;
    ~Freed() { free(reply); }
    Reply* operator->() const { return reply; }
    explicit operator bool() const { return reply != nullptr; }
};

} // namespace

struct DesktopEventMonitor::Impl {
    xcb_connection_t* connection = nullptr;
    xcb_window_t root = XCB_NONE;
    xcb_atom_t currentDesktopAtom = XCB_ATOM_NONE;
    xcb_atom_t activeWindowAtom = XCB_ATOM_NONE;
    xcb_atom_t compositorSelection = XCB_ATOM_NONE;
    uint8_t xfixesFirstEvent = 0;
    bool hasXFixes = false;
    uint8_t xinputOpcode = 0;
    bool hasXInput2 = false;
    bool watchingRequests = false;
    // The devices that hold the primary button down.
    std::set<uint16_t> primaryButtonHolders;
    bool compositorRunning = false;
    std::optional<uint32_t> currentDesktop;
    std::unique_ptr<QSocketNotifier> notifier;

    std::optional<uint32_t> readCurrentDesktop()
    {
        Freed<xcb_get_property_reply_t> reply{xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, root, currentDesktopAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr)};
        // A missing property comes back as a reply with format 0 and no data, not as a null reply,
        // so format and size are checked before the value is read.
        if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.reply) < 4)
            return std::nullopt;
        return *static_cast<const uint32_t*>(xcb_get_property_value(reply.reply));
    }

    bool readCompositorOwner()
    {
        Freed<xcb_get_selection_owner_reply_t> reply{xcb_get_selection_owner_reply(
            connection, xcb_get_selection_owner(connection, compositorSelection), nullptr)};
        return reply && reply->owner != XCB_NONE;
    }

    // Each selection replaces this client's earlier one for the same devices, so the whole mask is
    // sent again whenever watchingRequests changes. The server expects the mask words straight
    // after the header; the 1 in it says that one 32-bit word follows.
    void selectRawInput()
    {
        uint32_t bits = XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_RELEASE;
        if (watchingRequests)
            bits |= XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS;
        struct {
            xcb_input_event_mask_t head;
            uint32_t bits;
        } mask{{XCB_INPUT_DEVICE_ALL_MASTER, 1}, bits};
        xcb_input_xi_select_events(connection, root, 1, &mask.head);
    }

    // Activation requests are client messages sent to the root window for the window manager,
    // which every client that listens to the root's substructure receives too.
    void selectRootEvents()
    {
        // This mask replaces the previous one too, but the server keeps it per client: Qt's own
        // selection on the root window is not touched.
        uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        if (watchingRequests)
            events |= XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &events);
    }
};

DesktopEventMonitor& DesktopEventMonitor::shared()
{
    // Allocated once and not deleted, so it outlives static destruction. The first call decides:
    // made before the QGuiApplication exists, it leaves the monitor without a connection for good.
    static DesktopEventMonitor* monitor = new DesktopEventMonitor();
    return *monitor;
}

DesktopEventMonitor::DesktopEventMonitor()
    : d(std::make_unique<Impl>())
{
    if (!qGuiApp || QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    const char* name = x11 && x11->display() ? DisplayString(x11->display()) : nullptr;
    int screenNumber = 0;
    xcb_connection_t* c = xcb_connect(name, &screenNumber);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        qCWarning(lcDesktopEvents) << "No private X connection: desktop events are not watched";
        return;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c));
    // The screen number comes from the display name: for ":0.1" it is 1, so the iterator moves on
    // once to reach that screen's root.
    for (int i = 0; i < screenNumber && screens.rem; ++i)
        xcb_screen_next(&screens);
    if (!screens.rem) {
        xcb_disconnect(c);
        return;
    }
    d->connection = c;
    d->root = screens.data->root;
    d->currentDesktopAtom = internAtom(c, "_NET_CURRENT_DESKTOP");
    d->activeWindowAtom = internAtom(c, "_NET_ACTIVE_WINDOW");
    d->compositorSelection = internAtom(c, "_NET_WM_CM_S" + QByteArray::number(screenNumber));

    // Select first, read second: a change between the two then still arrives as an event, where
    // the other order would miss it. The compositor's owner is handled in the same order below.
    d->selectRootEvents();
    d->currentDesktop = d->readCurrentDesktop();

    if (const xcb_query_extension_reply_t* xfixes = xcb_get_extension_data(c, &xcb_xfixes_id); xfixes && xfixes->present) {
        Freed<xcb_xfixes_query_version_reply_t> version{
            xcb_xfixes_query_version_reply(c, xcb_xfixes_query_version(c, 5, 0), nullptr)};
        if (version) {
            d->hasXFixes = true;
            d->xfixesFirstEvent = xfixes->first_event;
            xcb_xfixes_select_selection_input(c, d->root, d->compositorSelection,
                                              XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                                                  XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                                                  XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
        }
    }
    d->compositorRunning = d->readCompositorOwner();

    // Announcing 2.2 (2.1 would do) gets raw events also while another client grabs the pointer.
    if (const xcb_query_extension_reply_t* xinput = xcb_get_extension_data(c, &xcb_input_id); xinput && xinput->present) {
        Freed<xcb_input_xi_query_version_reply_t> version{
            xcb_input_xi_query_version_reply(c, xcb_input_xi_query_version(c, 2, 2), nullptr)};
        if (version && version->major_version >= 2) {
            d->hasXInput2 = true;
            d->xinputOpcode = xinput->major_opcode;
            d->selectRawInput();
        }
    }
    xcb_flush(c);

    d->notifier = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(c), QSocketNotifier::Read);
    connect(d->notifier.get(), &QSocketNotifier::activated, this, &DesktopEventMonitor::readEvents);
    // Events that arrived during the round trips above are already buffered: the socket will not
    // wake us for them.
    QTimer::singleShot(0, this, &DesktopEventMonitor::readEvents);
}

DesktopEventMonitor::~DesktopEventMonitor()
{
    // The notifier goes first because xcb_disconnect closes the descriptor it watches.
    d->notifier.reset();
    if (d->connection)
        xcb_disconnect(d->connection);
}

bool DesktopEventMonitor::isAvailable() const
{
    return d->connection != nullptr;
}

bool DesktopEventMonitor::canWatchButtons() const
{
    return d->hasXInput2;
}

bool DesktopEventMonitor::isPrimaryButtonDown() const
{
    return !d->primaryButtonHolders.empty();
}

bool DesktopEventMonitor::isCompositorRunning() const
{
    return d->compositorRunning;
}

void DesktopEventMonitor::setWatchingRequests(bool on)
{
    if (!d->connection || d->watchingRequests == on)
        return;
    d->watchingRequests = on;
    d->selectRootEvents();
    if (d->hasXInput2)
        d->selectRawInput();
    xcb_flush(d->connection);
}

quint32 DesktopEventMonitor::mark()
{
    if (!d->connection)
        return 0;
    // An event carries the number of the last request of ours the server had taken when it made
    // the event: one made after this request carries this request's number or a later one.
    const xcb_void_cookie_t request = xcb_no_operation(d->connection);
    xcb_flush(d->connection);
    return request.sequence;
}

bool DesktopEventMonitor::cameAfter(quint32 order, quint32 mark)
{
    // The signed difference gives the order as long as the two lie less than 2^31 requests apart.
    // Order 2 against mark 0xFFFFFFFE gives 4, so it came after; order 5 against mark 7 gives -2,
    // so it came before.
    return qint32(order - mark) >= 0; // also across the numbers' wrap
}

void DesktopEventMonitor::catchUp()
{
    if (!d->connection)
        return;
    // Its reply comes after every event the server sent before it.
    free(xcb_get_input_focus_reply(d->connection, xcb_get_input_focus(d->connection), nullptr));
    readEvents();
}

void DesktopEventMonitor::readEvents()
{
    if (!d->connection)
        return;
    while (xcb_generic_event_t* event = xcb_poll_for_event(d->connection)) {
        // The top bit marks events that another client sent with SendEvent. Activation requests
        // come that way, so with the bit left in they would match no type here.
        const uint8_t type = event->response_type & 0x7f;
        if (type == XCB_GE_GENERIC) {
            auto* generic = reinterpret_cast<xcb_ge_generic_event_t*>(event);
            const bool xinput = d->hasXInput2 && generic->extension == d->xinputOpcode;
            const bool press = generic->event_type == XCB_INPUT_RAW_BUTTON_PRESS;
            if (xinput && generic->event_type == XCB_INPUT_RAW_KEY_PRESS) {
                // Selected only while requests are watched; a few may still come after that.
                if (d->watchingRequests)
                    Q_EMIT keyPressed(event->full_sequence);
            } else if (xinput && (press || generic->event_type == XCB_INPUT_RAW_BUTTON_RELEASE)) {
                const auto* raw = reinterpret_cast<xcb_input_raw_button_press_event_t*>(event);
                // Holders are kept per source device: with the button down on devices 9 and 11, a
                // release on 9 leaves 11, and the button still counts as held. The set is updated
                // before buttonPressed is emitted, so a receiver already sees the new state.
                if (raw->detail == 1) {
                    if (press)
                        d->primaryButtonHolders.insert(raw->sourceid);
                    else
                        d->primaryButtonHolders.erase(raw->sourceid);
                }
                if (press)
                    Q_EMIT buttonPressed(int(raw->detail), raw->time, event->full_sequence);
            }
        } else if (type == XCB_CLIENT_MESSAGE) {
            auto* message = reinterpret_cast<xcb_client_message_event_t*>(event);
            if (d->watchingRequests && message->type == d->activeWindowAtom)
                Q_EMIT activationRequested(message->window, event->full_sequence);
        } else if (type == XCB_PROPERTY_NOTIFY) {
            auto* property = reinterpret_cast<xcb_property_notify_event_t*>(event);
            if (property->window == d->root && property->atom == d->currentDesktopAtom) {
                // Window managers also rewrite the property with the same value.
                const std::optional<uint32_t> desktop = d->readCurrentDesktop();
                // The value read is the one of now, not of the event's time. After two quick
                // switches, 0 to 1 to 2, the first event may already read 2 and signal; the second
                // then finds no difference.
                if (desktop != d->currentDesktop) {
                    d->currentDesktop = desktop;
                    Q_EMIT currentDesktopChanged();
                }
            }
        } else if (d->hasXFixes && type == d->xfixesFirstEvent + XCB_XFIXES_SELECTION_NOTIFY) {
            auto* selection = reinterpret_cast<xcb_xfixes_selection_notify_event_t*>(event);
            const bool running = selection->owner != XCB_NONE;
            // One compositor taking over from another keeps the owner set and gives no signal. The
            // comparison also absorbs a change that the constructor's reading had already seen.
            if (selection->selection == d->compositorSelection && running != d->compositorRunning) {
                d->compositorRunning = running;
                Q_EMIT compositorChanged(running);
            }
        }
        free(event);
    }
    // The poll returns null for an empty queue and for a broken connection alike. A closed socket
    // stays readable, so a notifier left in place would fire over and over.
    if (xcb_connection_has_error(d->connection)) {
        qCWarning(lcDesktopEvents) << "The private X connection broke: desktop events are no longer watched";
        d->notifier.reset();
    }
}

} // namespace platform
