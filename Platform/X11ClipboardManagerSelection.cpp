/*
 * Takes the CLIPBOARD_MANAGER selection for a small window of its own and answers the requests
 * that come to it. Taking it is a chain through the event stream: requestTime() provokes a
 * property event, handle() picks the server time out of it, and take() claims the selection with
 * that time. acquire() runs the chain once while pumping events itself; afterwards the
 * connection's driver must pass events to handle(), which starts the chain again when the role
 * falls free. owned_, since_ and timeRequested_ carry the state between these steps.
 */
#include "Platform/X11ClipboardManagerSelection.h"

#include "Platform/Logging.h"

#include <QByteArray>
#include <QDeadlineTimer>

#include <xcb/xfixes.h>

#include <array>
#include <climits>
#include <cstdlib>
#include <memory>
#include <utility>

#include <poll.h>

TOVAN_LOGGING_CATEGORY(lcHandOver, "Pasteboard")

namespace platform {

namespace {

// xcb allocates replies and events with malloc, so unique_ptr has to release them with free()
// instead of delete.
struct Free {
    void operator()(void* p) const { std::free(p); }
};
template <class R>
using Owned = std::unique_ptr<R, Free>;

} // namespace

X11ClipboardManagerSelection::X11ClipboardManagerSelection(xcb_connection_t* connection, xcb_window_t root,
                                                           std::function<void(const SaveRequest&)> saveRequested)
    : c_(connection), root_(root), saveRequested_(std::move(saveRequested))
{
}

bool X11ClipboardManagerSelection::acquire(int timeoutMs)
{
    // The order must match the fields of Atoms, which are filled by position below: index 3,
    // "TIMESTAMP", becomes atoms_.timestamp.
    const std::array<QByteArray, 6> names{"CLIPBOARD_MANAGER", "SAVE_TARGETS", "TARGETS",
                                          "TIMESTAMP",         "MANAGER",      "NULL"};
    std::array<xcb_intern_atom_cookie_t, names.size()> cookies;
    // All requests go out before the first reply is awaited, so six names cost about one round
    // trip.
    for (size_t i = 0; i < names.size(); ++i)
        cookies[i] = xcb_intern_atom(c_, 0, uint16_t(names[i].size()), names[i].constData());
    std::array<xcb_atom_t, names.size()> atoms{};
    for (size_t i = 0; i < names.size(); ++i) {
        Owned<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(c_, cookies[i], nullptr));
        if (!reply)
            return false;
        atoms[i] = reply->atom;
    }
    atoms_ = {atoms[0], atoms[1], atoms[2], atoms[3], atoms[4], atoms[5]};
    // The returned data belongs to xcb's cache and must not be freed. The reader has already
    // negotiated the XFixes version on this connection by the time it calls acquire().
    const xcb_query_extension_reply_t* xfixes = xcb_get_extension_data(c_, &xcb_xfixes_id);
    if (!xfixes || !xfixes->present)
        return false;
    // The server assigns each extension's event range, so this code is known only at run time.
    ownerNotice_ = xfixes->first_event + XCB_XFIXES_SELECTION_NOTIFY;

    window_ = xcb_generate_id(c_);
    // Without this mask the property event that requestTime() counts on would not arrive, and
    // take() would not run.
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(c_, XCB_COPY_FROM_PARENT, window_, root_, -10, -10, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
    // Told of every change of owner from before we look: a manager that quits right after we
    // looked is not missed.
    xcb_xfixes_select_selection_input(c_, window_, atoms_.selection,
                                      XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER
                                          | XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY
                                          | XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
    // The window and the XFixes subscription stay in place on this failure, so handle() can still
    // take the role later.
    if (owner() != XCB_NONE) {
        leftToAnother_ = true;
        qCInfo(lcHandOver) << "another clipboard manager keeps the copies of programs that quit; Tovan leaves that "
                              "to it";
        return false;
    }

    requestTime();
    const QDeadlineTimer deadline(timeoutMs);
    // handle() clears timeRequested_ just before calling take(), so leaving the loop means the
    // attempt was made and owned_ holds its outcome. After a timeout the flag stays set, and a
    // late property event passed to handle() still completes the attempt.
    while (timeRequested_) {
        if (const Owned<xcb_generic_event_t> event(xcb_poll_for_event(c_)); event) {
            handle(*event);
            continue;
        }
        if (xcb_connection_has_error(c_) || deadline.hasExpired())
            return false;
        // Queued events were used up above, so sleeping on the socket is right here; poll() takes
        // an int, hence the clamp.
        pollfd fd{xcb_get_file_descriptor(c_), POLLIN, 0};
        ::poll(&fd, 1, int(std::min<qint64>(deadline.remainingTime(), INT_MAX)));
    }
    return owned_;
}

// A blocking round trip. A failed reply reads as "nobody", which take() counts as not ours, since
// window_ is a real id by then.
xcb_window_t X11ClipboardManagerSelection::owner() const
{
    Owned<xcb_get_selection_owner_reply_t> reply(
        xcb_get_selection_owner_reply(c_, xcb_get_selection_owner(c_, atoms_.selection), nullptr));
    return reply ? reply->owner : xcb_window_t(XCB_NONE);
}

void X11ClipboardManagerSelection::requestTime()
{
    // One request at a time: a second call before the property event arrives does nothing.
    if (std::exchange(timeRequested_, true))
        return;
    // Appending zero bytes leaves the value as it is, yet the server still sends a PropertyNotify
    // carrying its current time.
    xcb_change_property(c_, XCB_PROP_MODE_APPEND, window_, atoms_.timestamp, XCB_ATOM_INTEGER, 8, 0, nullptr);
    xcb_flush(c_);
}

void X11ClipboardManagerSelection::take(xcb_timestamp_t time)
{
    // The server silently ignores a claim older than the selection's last change, so the owner is
    // asked for afterwards. If our time is 500 and another manager took the role at 510, the claim
    // has no effect and owner() returns that manager's window.
    xcb_set_selection_owner(c_, window_, atoms_.selection, time);
    if (owner() != window_) {
        leftToAnother_ = true;
        qCInfo(lcHandOver) << "another clipboard manager took the copies of programs that quit first; Tovan leaves "
                              "that to it";
        return;
    }
    owned_ = true;
    since_ = time;
    if (std::exchange(leftToAnother_, false))
        qCInfo(lcHandOver) << "the other clipboard manager has gone: Tovan keeps the copies of programs that quit now";
    // The announcement other clients wait for (ICCCM manager selections).
    xcb_client_message_event_t announcement{};
    // The data fields follow the ICCCM order: time, selection, owner window. The message goes to
    // clients that selected StructureNotify on the root window.
    announcement.response_type = XCB_CLIENT_MESSAGE;
    announcement.format = 32;
    announcement.window = root_;
    announcement.type = atoms_.manager;
    announcement.data.data32[0] = since_;
    announcement.data.data32[1] = atoms_.selection;
    announcement.data.data32[2] = window_;
    xcb_send_event(c_, 0, root_, XCB_EVENT_MASK_STRUCTURE_NOTIFY, reinterpret_cast<const char*>(&announcement));
    xcb_flush(c_);
}

void X11ClipboardManagerSelection::release()
{
    if (!owned_)
        return;
    // Cleared first, so that the SelectionClear this causes is not taken for a loss to another
    // manager. Events should not go to handle() after a release: the notice of the empty selection
    // would make it claim the role again.
    owned_ = false;
    // At our own time: a manager that took the selection since keeps it.
    xcb_set_selection_owner(c_, XCB_NONE, atoms_.selection, since_);
    // The reply itself is unused. The server handles requests in order, so its arrival shows that
    // the selection change was processed.
    std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
}

bool X11ClipboardManagerSelection::handle(const xcb_generic_event_t& event)
{
    // No window means acquire() failed before creating one, so no event can concern us.
    if (window_ == XCB_NONE)
        return false;
    // The top bit only marks events sent by another client with SendEvent.
    switch (event.response_type & 0x7f) {
    case XCB_SELECTION_REQUEST: {
        const auto& request = reinterpret_cast<const xcb_selection_request_event_t&>(event);
        if (request.owner != window_ || request.selection != atoms_.selection)
            return false;
        // Requestors that name no property get the answer in the target's (ICCCM).
        const xcb_atom_t property = request.property != XCB_NONE ? request.property : request.target;
        if (request.target == atoms_.saveTargets) {
            // No notification is sent here: the requestor keeps waiting until answer() is called
            // with this request, whose property is already resolved.
            saveRequested_({request.requestor, property, request.time});
        } else if (request.target == atoms_.targets) {
            const std::array<xcb_atom_t, 3> offered{atoms_.targets, atoms_.timestamp, atoms_.saveTargets};
            xcb_change_property(c_, XCB_PROP_MODE_REPLACE, request.requestor, property, XCB_ATOM_ATOM, 32,
                                uint32_t(offered.size()), offered.data());
            notify(request.requestor, request.target, property, request.time);
        } else if (request.target == atoms_.timestamp) {
            xcb_change_property(c_, XCB_PROP_MODE_REPLACE, request.requestor, property, XCB_ATOM_INTEGER, 32, 1,
                                &since_);
            notify(request.requestor, request.target, property, request.time);
        } else {
            // A notification without a property tells the requestor that the target is not
            // supported.
            notify(request.requestor, request.target, XCB_NONE, request.time);
        }
        return true;
    }
    case XCB_SELECTION_CLEAR: {
        const auto& clear = reinterpret_cast<const xcb_selection_clear_event_t&>(event);
        if (clear.owner != window_ || clear.selection != atoms_.selection)
            return false;
        if (owned_) {
            leftToAnother_ = true;
            qCInfo(lcHandOver) << "another clipboard manager took over the copies of programs that quit";
        }
        owned_ = false;
        return true;
    }
    case XCB_PROPERTY_NOTIFY: {
        const auto& property = reinterpret_cast<const xcb_property_notify_event_t&>(event);
        if (property.window != window_)
            return false;
        // A property event counts only while a time is awaited; others on our window are consumed
        // without effect.
        if (property.atom == atoms_.timestamp && std::exchange(timeRequested_, false))
            take(property.time);
        return true;
    }
    default:
        break;
    }
    // Compared outside the switch because a run-time value cannot be a case label.
    if ((event.response_type & 0x7f) != ownerNotice_)
        return false;
    const auto& notice = reinterpret_cast<const xcb_xfixes_selection_notify_event_t&>(event);
    if (notice.selection != atoms_.selection)
        return false;
    // The manager that held the role let it go or quit: the role is free for us.
    if (notice.owner == XCB_NONE && !owned_)
        requestTime();
    return true;
}

void X11ClipboardManagerSelection::answer(const SaveRequest& request, bool saved)
{
    // SAVE_TARGETS is a side-effect target: done is an empty property of type NULL.
    if (saved)
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, request.requestor, request.property, atoms_.null, 32, 0,
                            nullptr);
    // The property must be written before this notification, because the requestor may read it as
    // soon as the event arrives.
    notify(request.requestor, atoms_.saveTargets, saved ? request.property : xcb_atom_t(XCB_NONE), request.time);
}

void X11ClipboardManagerSelection::notify(xcb_window_t requestor, xcb_atom_t target, xcb_atom_t property,
                                          xcb_timestamp_t time)
{
    xcb_selection_notify_event_t notice{};
    notice.response_type = XCB_SELECTION_NOTIFY;
    notice.time = time;
    notice.requestor = requestor;
    notice.selection = atoms_.selection;
    notice.target = target;
    notice.property = property;
    xcb_send_event(c_, 0, requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&notice));
    xcb_flush(c_);
}

} // namespace platform
