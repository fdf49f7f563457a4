/*
 * Talks to the X server and the window manager over the xcb connection that Qt owns. The functions
 * that need the server start with qtConnection() and return early, with an empty answer where they
 * have one, when it yields no connection. Requests to the window manager go through
 * sendToWindowManager(), which only queues them, so the public callers flush at the end. Queries
 * wait for their reply, which is heap memory that has to be freed here.
 */
#include "Platform/WindowSystem.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

// Both fields are set or both are empty, because qtConnection() returns a blank value when it
// finds no root. Callers therefore test the connection alone. Qt owns the connection, so it must
// not be disconnected here.
struct X {
    xcb_connection_t* connection = nullptr;
    xcb_window_t root = XCB_NONE;
};

X qtConnection()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return {};
    X x{x11->connection(), XCB_NONE};
    if (const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(x.connection)).data)
        x.root = screen->root;
    return x.root == XCB_NONE ? X{} : x;
}

xcb_atom_t atom(xcb_connection_t* c, const char* name)
{
    // The 0 lets the server create an atom it does not know yet, so XCB_ATOM_NONE comes back only
    // when the request fails. Each call waits for a round trip.
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return value;
}

// An EWMH client message to the window manager about `window`.
void sendToWindowManager(const X& x, xcb_window_t window, const char* type, std::initializer_list<uint32_t> data)
{
    // Zeroed so that slots without a value are sent as 0. The message has five 32-bit slots, so
    // `data` may hold at most five values.
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = atom(x.connection, type);
    int i = 0;
    for (uint32_t value : data)
        event.data.data32[i++] = value;
    // EWMH requests go to the root window with these two masks, which is how the window manager
    // receives them, while event.window names the window concerned.
    xcb_send_event(x.connection, 0, x.root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
}

bool hasWindowManager(const X& x)
{
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        x.connection,
        xcb_get_property(x.connection, 0, x.root, atom(x.connection, "_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW, 0, 1),
        nullptr);
    const bool present = reply && xcb_get_property_value_length(reply) >= 4 &&
                         *static_cast<const xcb_window_t*>(xcb_get_property_value(reply)) != XCB_NONE;
    free(reply);
    return present;
}

// X reports device pixels; Qt's screen space is in device-independent pixels.
double pixelRatio()
{
    // A ratio of 1.0 without a usable screen keeps the division in frameOfWindow() defined.
    const QScreen* primary = QGuiApplication::primaryScreen();
    return primary && primary->devicePixelRatio() > 0 ? primary->devicePixelRatio() : 1.0;
}

constexpr uint32_t kNetWmStateAdd = 1;
constexpr uint32_t kSourcePager = 2;
constexpr uint32_t kAllDesktops = 0xFFFFFFFF;

} // namespace

quint64 WindowSystem::windowId(const QWindow* window)
{
    // The handle is tested first because winId() would otherwise create the native window as a
    // side effect.
    return window && window->handle() ? quint64(window->winId()) : 0;
}

void WindowSystem::keepOnAllDesktops(QWindow* window)
{
    const X x = qtConnection();
    const quint64 id = windowId(window);
    if (!x.connection || !id)
        return;
    const auto w = xcb_window_t(id);
    sendToWindowManager(x, w, "_NET_WM_DESKTOP", {kAllDesktops, kSourcePager});
    // One _NET_WM_STATE message has room for two states, so the third needs a message of its own,
    // with its second slot empty.
    sendToWindowManager(x, w, "_NET_WM_STATE",
                        {kNetWmStateAdd, atom(x.connection, "_NET_WM_STATE_STICKY"),
                         atom(x.connection, "_NET_WM_STATE_SKIP_TASKBAR"), kSourcePager});
    sendToWindowManager(x, w, "_NET_WM_STATE",
                        {kNetWmStateAdd, atom(x.connection, "_NET_WM_STATE_SKIP_PAGER"), XCB_ATOM_NONE, kSourcePager});
    xcb_flush(x.connection);
}

void WindowSystem::activate(QWindow* window)
{
    const X x = qtConnection();
    const quint64 id = windowId(window);
    if (!x.connection || !id)
        return;
    // Without a window manager nobody would act on the message, so the focus is set directly.
    if (hasWindowManager(x))
        sendToWindowManager(x, xcb_window_t(id), "_NET_ACTIVE_WINDOW", {kSourcePager, XCB_CURRENT_TIME, XCB_NONE});
    else
        xcb_set_input_focus(x.connection, XCB_INPUT_FOCUS_PARENT, xcb_window_t(id), XCB_CURRENT_TIME);
    xcb_flush(x.connection);
}

void WindowSystem::bringToFront(QWidget* window)
{
    // Order matters: show() gives the widget its native window, without which activate() would
    // find no id and do nothing.
    if (window->isMinimized())
        window->showNormal();
    window->show();
    window->raise();
    window->activateWindow();
    activate(window->windowHandle());
}

std::vector<quint64> WindowSystem::windowsUnderPointer()
{
    std::vector<quint64> chain;
    const X x = qtConnection();
    if (!x.connection)
        return chain;
    xcb_window_t window = x.root;
    // Top-level frame, client, and whatever lies below: a handful of levels in practice.
    for (int depth = 0; depth < 16; ++depth) {
        // Each query names the child of `window` that holds the pointer, so a client inside a
        // frame gives {frame, client}. A window that vanishes yields no reply and ends the chain.
        xcb_query_pointer_reply_t* reply =
            xcb_query_pointer_reply(x.connection, xcb_query_pointer(x.connection, window), nullptr);
        const xcb_window_t child = reply && reply->same_screen ? reply->child : xcb_window_t(XCB_NONE);
        free(reply);
        if (child == XCB_NONE)
            break;
        chain.push_back(child);
        window = child;
    }
    return chain;
}

bool WindowSystem::isPrimaryButtonDown()
{
    const X x = qtConnection();
    if (!x.connection)
        return false;
    xcb_query_pointer_reply_t* reply =
        xcb_query_pointer_reply(x.connection, xcb_query_pointer(x.connection, x.root), nullptr);
    const bool down = reply && (reply->mask & XCB_KEY_BUT_MASK_BUTTON_1);
    free(reply);
    return down;
}

std::optional<QRect> WindowSystem::frameOfWindow(quint64 window)
{
    const X x = qtConnection();
    if (!x.connection || !window)
        return std::nullopt;
    const auto w = xcb_window_t(window);
    xcb_get_geometry_cookie_t geometryCookie = xcb_get_geometry(x.connection, w);
    // Geometry is relative to the parent, which may be a frame, so the position comes from
    // translating the window's own (0, 0) to the root.
    xcb_translate_coordinates_cookie_t originCookie = xcb_translate_coordinates(x.connection, w, x.root, 0, 0);
    xcb_get_property_cookie_t extentsCookie =
        xcb_get_property(x.connection, 0, w, atom(x.connection, "_NET_FRAME_EXTENTS"), XCB_ATOM_CARDINAL, 0, 4);
    xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(x.connection, geometryCookie, nullptr);
    xcb_translate_coordinates_reply_t* origin = xcb_translate_coordinates_reply(x.connection, originCookie, nullptr);
    xcb_get_property_reply_t* extents = xcb_get_property_reply(x.connection, extentsCookie, nullptr);
    std::optional<QRect> frame;
    if (geometry && origin) {
        QRect rect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
        if (extents && extents->format == 32 && xcb_get_property_value_length(extents) >= 16) {
            const auto* e = static_cast<const uint32_t*>(xcb_get_property_value(extents)); // left, right, top, bottom
            // A client at (100, 130) sized 800x600 with extents 1, 1, 30, 1 becomes (99, 100)
            // sized 802x631. Without the property the rectangle stays the client area.
            rect.adjust(-int(e[0]), -int(e[2]), int(e[1]), int(e[3]));
        }
        const double ratio = pixelRatio();
        frame = QRectF(rect.x() / ratio, rect.y() / ratio, rect.width() / ratio, rect.height() / ratio).toRect();
    }
    free(geometry);
    free(origin);
    free(extents);
    return frame;
}

} // namespace platform
