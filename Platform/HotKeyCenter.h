#pragma once

#include <QtGlobal>

#include <functional>
#include <map>
#include <memory>
#include <set>

namespace platform {

// System-wide hot keys on X11: a passive key grab on the root window of Qt's xcb connection.
// Each hot key is grabbed with every lock-key variant (Caps Lock, and whichever modifier
// carries Num Lock), so it fires whatever the lock keys' state. A combination that another
// client has grabbed is refused by the server; the grab is then undone completely.
class HotKeyCenter {
public:
    // Modifier keys of a hot key, by their Linux names.
    enum Modifier : quint32 { Shift = 0x1, Ctrl = 0x2, Alt = 0x4, Super = 0x8 };

    static HotKeyCenter& shared();
    ~HotKeyCenter();
    HotKeyCenter(const HotKeyCenter&) = delete;
    HotKeyCenter& operator=(const HotKeyCenter&) = delete;

    // False on platforms without an X server connection (offscreen, Wayland without XWayland).
    bool isAvailable() const;

    // Grabs the key at the given X11 keycode with exactly the given modifiers. Returns a
    // token (never 0) that identifies the grab, or 0 when hot keys are unavailable, the
    // keycode is out of range, this process already holds the combination, or the server
    // refused the grab. onPress runs on the main thread once per press (key repeat ignored).
    quint64 grab(quint32 x11Keycode, quint32 modifiers, std::function<void()> onPress);
    // Releases a grab; unknown tokens are ignored.
    void ungrab(quint64 token);
    bool isGrabbed(quint64 token) const;

private:
    struct Impl;
    HotKeyCenter();
    std::unique_ptr<Impl> d;
};

} // namespace platform
