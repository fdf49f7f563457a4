#include "Platform/HotKeyCenter.h"

#include "Platform/Logging.h"
#include "Platform/TimingLog.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>

#include <xcb/xcb.h>

#include <vector>

TOVAN_LOGGING_CATEGORY(lcHotKeys, "HotKeyCenter")

namespace platform {

namespace {

constexpr xcb_keysym_t kNumLockKeysym = 0xff7f;
constexpr uint8_t kBadAccess = 10;
constexpr uint16_t kShortcutMasks =
    XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4;
// Longer than any key repeat delay a desktop lets the user choose: a press this long after the
// key's last press is a new one, also when its release went unseen.
constexpr xcb_timestamp_t kRepeatGapMs = 3000;

uint16_t xMask(quint32 modifiers)
{
    uint16_t mask = 0;
    if (modifiers & HotKeyCenter::Shift)
        mask |= XCB_MOD_MASK_SHIFT;
    if (modifiers & HotKeyCenter::Ctrl)
        mask |= XCB_MOD_MASK_CONTROL;
    if (modifiers & HotKeyCenter::Alt)
        mask |= XCB_MOD_MASK_1;
    if (modifiers & HotKeyCenter::Super)
        mask |= XCB_MOD_MASK_4;
    return mask;
}

// The modifier bit that Num Lock sets: whichever row of the modifier map holds a keycode that
// carries the Num_Lock keysym (usually Mod2, but nothing guarantees it).
uint16_t numLockMask(xcb_connection_t* c)
{
    const xcb_setup_t* setup = xcb_get_setup(c);
    const uint8_t first = setup->min_keycode;
    const uint8_t count = setup->max_keycode - setup->min_keycode + 1;
    auto mapCookie = xcb_get_keyboard_mapping(c, first, count);
    auto modCookie = xcb_get_modifier_mapping(c);
    xcb_get_keyboard_mapping_reply_t* map = xcb_get_keyboard_mapping_reply(c, mapCookie, nullptr);
    xcb_get_modifier_mapping_reply_t* mods = xcb_get_modifier_mapping_reply(c, modCookie, nullptr);
    uint16_t mask = 0;
    if (map && mods) {
        std::set<xcb_keycode_t> numLockKeys;
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map);
        const int perKey = map->keysyms_per_keycode;
        for (int key = 0; perKey > 0 && key < count; ++key) {
            for (int level = 0; level < perKey; ++level) {
                if (syms[key * perKey + level] == kNumLockKeysym)
                    numLockKeys.insert(xcb_keycode_t(first + key));
            }
        }
        const xcb_keycode_t* modKeys = xcb_get_modifier_mapping_keycodes(mods);
        const int perModifier = mods->keycodes_per_modifier;
        for (int modifier = 0; modifier < 8 && !mask; ++modifier) {
            for (int i = 0; i < perModifier; ++i) {
                if (numLockKeys.count(modKeys[modifier * perModifier + i])) {
                    mask = uint16_t(1u << modifier);
                    break;
                }
            }
        }
    }
    free(map);
    free(mods);
    return mask;
}

} // namespace

struct HotKeyCenter::Impl : QAbstractNativeEventFilter {
    struct Grab {
        xcb_keycode_t keycode;
        uint16_t mask;
        std::vector<uint16_t> variants;
        std::function<void()> onPress;
    };

    xcb_connection_t* connection = nullptr;
    xcb_window_t root = XCB_NONE;
    std::map<quint64, Grab> grabs;
    std::set<xcb_keycode_t> keysDown;
    // When each key was last pressed and released. The server reports a held key as presses
    // (detectable repeat) or as release and press pairs sharing one timestamp: a press at its
    // key's release time is a repeat.
    std::map<xcb_keycode_t, xcb_timestamp_t> pressedAt;
    std::map<xcb_keycode_t, xcb_timestamp_t> releasedAt;
    quint64 nextToken = 1;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        auto* event = static_cast<xcb_generic_event_t*>(message);
        const uint8_t type = event->response_type & 0x7f;
        if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE)
            return false;
        auto* key = reinterpret_cast<xcb_key_press_event_t*>(event);
        if (type == XCB_KEY_RELEASE) {
            // From any window of ours: a keyboard grab of ours (a menu opening while the hot key
            // is still down) sends the release to its window instead of the root.
            keysDown.erase(key->detail);
            releasedAt[key->detail] = key->time;
            return false;
        }
        if (key->event != root)
            return false;
        const uint16_t state = key->state & kShortcutMasks;
        for (auto& [token, grab] : grabs) {
            if (grab.keycode != key->detail || grab.mask != state)
                continue;
            // A held key repeats, as presses with or without releases between them; a hot key
            // fires once per real press.
            const auto released = releasedAt.find(key->detail);
            const auto pressed = pressedAt.find(key->detail);
            const bool repeated = (released != releasedAt.end() && released->second == key->time) ||
                                  (keysDown.count(key->detail) && pressed != pressedAt.end() &&
                                   xcb_timestamp_t(key->time - pressed->second) < kRepeatGapMs);
            keysDown.insert(key->detail);
            pressedAt[key->detail] = key->time;
            if (repeated)
                return true;
            // Timed from the key's X event: the event may have waited for the main thread.
            TimingLog::hotKeyPressed(key->time);
            // Copy: the callback may ungrab and so destroy the entry.
            const std::function<void()> onPress = grab.onPress;
            if (onPress)
                onPress();
            return true;
        }
        return false;
    }
};

HotKeyCenter& HotKeyCenter::shared()
{
    static HotKeyCenter* center = new HotKeyCenter();
    return *center;
}

HotKeyCenter::HotKeyCenter()
    : d(std::make_unique<Impl>())
{
    auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return;
    d->connection = x11->connection();
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(d->connection)).data;
    if (!screen) {
        d->connection = nullptr;
        return;
    }
    d->root = screen->root;
    qApp->installNativeEventFilter(d.get());
}

HotKeyCenter::~HotKeyCenter()
{
    if (qApp && d->connection)
        qApp->removeNativeEventFilter(d.get());
}

bool HotKeyCenter::isAvailable() const
{
    return d->connection != nullptr;
}

quint64 HotKeyCenter::grab(quint32 x11Keycode, quint32 modifiers, std::function<void()> onPress)
{
    if (!d->connection || x11Keycode < 8 || x11Keycode > 255)
        return 0;
    const auto keycode = xcb_keycode_t(x11Keycode);
    const uint16_t mask = xMask(modifiers);
    for (const auto& [token, grab] : d->grabs) {
        // Re-grabbing our own combination would silently succeed and later be undone by
        // either owner's ungrab; refuse it like the server refuses other clients.
        if (grab.keycode == keycode && grab.mask == mask)
            return 0;
    }

    const uint16_t numLock = numLockMask(d->connection);
    std::vector<uint16_t> variants = {0, XCB_MOD_MASK_LOCK};
    if (numLock && numLock != XCB_MOD_MASK_LOCK && !(numLock & mask)) {
        variants.push_back(numLock);
        variants.push_back(uint16_t(numLock | XCB_MOD_MASK_LOCK));
    }

    std::vector<xcb_void_cookie_t> cookies;
    for (uint16_t variant : variants) {
        cookies.push_back(xcb_grab_key_checked(d->connection, 0, d->root, uint16_t(mask | variant), keycode,
                                               XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    }
    std::vector<uint16_t> held;
    bool refused = false;
    for (size_t i = 0; i < cookies.size(); ++i) {
        if (xcb_generic_error_t* error = xcb_request_check(d->connection, cookies[i])) {
            refused = true;
            if (error->error_code != kBadAccess)
                qCWarning(lcHotKeys) << "Key grab failed with X error" << error->error_code;
            free(error);
        } else {
            held.push_back(variants[i]);
        }
    }
    if (refused) {
        for (uint16_t variant : held)
            xcb_ungrab_key(d->connection, keycode, d->root, uint16_t(mask | variant));
        xcb_flush(d->connection);
        return 0;
    }

    const quint64 token = d->nextToken++;
    d->grabs[token] = Impl::Grab{keycode, mask, std::move(variants), std::move(onPress)};
    return token;
}

void HotKeyCenter::ungrab(quint64 token)
{
    auto it = d->grabs.find(token);
    if (it == d->grabs.end())
        return;
    for (uint16_t variant : it->second.variants)
        xcb_ungrab_key(d->connection, it->second.keycode, d->root, uint16_t(it->second.mask | variant));
    xcb_flush(d->connection);
    d->grabs.erase(it);
}

bool HotKeyCenter::isGrabbed(quint64 token) const
{
    return d->grabs.count(token) > 0;
}

} // namespace platform
