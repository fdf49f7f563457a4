#pragma once

// Internal to Platform/: the clipboard reader's part in the desktop's clipboard hand-over.

#include <xcb/xcb.h>

#include <functional>

namespace platform {

// The CLIPBOARD_MANAGER selection on the clipboard reader's connection. A program that owns the
// clipboard and quits asks this selection's owner to convert SAVE_TARGETS, and waits for the
// answer: the owner reads the copy meanwhile and serves it once the program has gone (GTK and Qt
// programs do this; a desktop's clipboard daemon is such an owner).
//
// This class holds the selection and speaks its protocol (ICCCM manager selections): it answers
// TARGETS and TIMESTAMP itself, hands save requests to `saveRequested`, and its owner ends each
// with answer(). It takes the selection only when nobody holds it: at once, or as soon as the
// program that holds it lets it go or quits (it follows the selection's owner through XFixes). It
// keeps no data. Used on the thread that drives the connection.
class X11ClipboardManagerSelection {
public:
    struct SaveRequest {
        xcb_window_t requestor = XCB_NONE;
        xcb_atom_t property = XCB_NONE; // where the answer goes
        xcb_timestamp_t time = XCB_CURRENT_TIME;
    };

    X11ClipboardManagerSelection(xcb_connection_t* connection, xcb_window_t root,
                                 std::function<void(const SaveRequest&)> saveRequested);
    X11ClipboardManagerSelection(const X11ClipboardManagerSelection&) = delete;
    X11ClipboardManagerSelection& operator=(const X11ClipboardManagerSelection&) = delete;

    // Takes the selection and announces it, unless another client holds it (then says so in the
    // log, and takes it once that client has gone). Waits for the server, at most `timeoutMs`, and
    // handles the connection's events meanwhile: call it before anything else is selected on the
    // connection. Whether the selection is ours.
    bool acquire(int timeoutMs);
    // Gives the selection up, if it is still ours, and returns once the server has done so.
    void release();
    bool owns() const { return owned_; }

    // Handles an event about the selection (a conversion request, its loss to another manager,
    // its owner gone); false when `event` is about something else.
    bool handle(const xcb_generic_event_t& event);
    // Ends a save request: done, or refused (no property, as ICCCM has it).
    void answer(const SaveRequest& request, bool saved);

private:
    xcb_window_t owner() const;
    // Asks the server for a time to take the selection at (ICCCM): that of a zero-length change of
    // a property of ours, which take() gets from handle().
    void requestTime();
    void take(xcb_timestamp_t time);
    void notify(xcb_window_t requestor, xcb_atom_t target, xcb_atom_t property, xcb_timestamp_t time);

    xcb_connection_t* c_;
    xcb_window_t root_;
    std::function<void(const SaveRequest&)> saveRequested_;
    xcb_window_t window_ = XCB_NONE;
    uint8_t ownerNotice_ = 0; // XFixes selection-notify event code
    xcb_timestamp_t since_ = XCB_CURRENT_TIME;
    bool owned_ = false;
    bool timeRequested_ = false;
    // The selection was held by another manager when we looked first.
    bool leftToAnother_ = false;
    struct Atoms {
        xcb_atom_t selection = XCB_NONE; // CLIPBOARD_MANAGER
        xcb_atom_t saveTargets = XCB_NONE;
        xcb_atom_t targets = XCB_NONE;
        xcb_atom_t timestamp = XCB_NONE;
        xcb_atom_t manager = XCB_NONE; // the announcement's message type
        xcb_atom_t null = XCB_NONE;    // the type of a side-effect target's empty answer
    } atoms_;
};

} // namespace platform
