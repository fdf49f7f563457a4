/*
 * Answers what text a key produces by asking xkbcommon, with a keymap compiled from names or read
 * from the X server. current() picks the layout: the injected one, else a cached live one, else a
 * US layout. An event filter empties the cache when the server reports a change, and the next
 * current() reads the keymap again. Both public lookups end in Impl::lookup(), which goes from
 * virtual key to keycode to keysym to text.
 */
#include "Platform/KeyboardLayout.h"

#include "Platform/KeyPositionTable.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>

#include <utility>

#include <xcb/xcb.h>
// xcb's XKB header names a field "explicit"; it is not meant for C++ compilers.
#define explicit dont_use_cxx_explicit
#include <xcb/xkb.h>
#undef explicit
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

namespace platform {

namespace {

// The three deleters give back one xkbcommon reference each, so every early return while a layout
// is being built frees what was made so far.
struct ContextDeleter {
    void operator()(xkb_context* c) const { xkb_context_unref(c); }
};
struct KeymapDeleter {
    void operator()(xkb_keymap* k) const { xkb_keymap_unref(k); }
};
struct StateDeleter {
    void operator()(xkb_state* s) const { xkb_state_unref(s); }
};

// Shortcut texts show what a dead key writes on its own, as with dead keys turned off.
std::optional<char32_t> spacingAccent(xkb_keysym_t sym)
{
    // lookup() asks here before it converts the keysym to text; nullopt means the keysym is no
    // dead key of this list and takes the ordinary path.
    switch (sym) {
    case XKB_KEY_dead_grave: return U'`';
    case XKB_KEY_dead_acute: return U'\u00B4';
    case XKB_KEY_dead_circumflex: return U'^';
    case XKB_KEY_dead_tilde: return U'~';
    case XKB_KEY_dead_macron: return U'\u00AF';
    case XKB_KEY_dead_breve: return U'\u02D8';
    case XKB_KEY_dead_abovedot: return U'\u02D9';
    case XKB_KEY_dead_diaeresis: return U'\u00A8';
    case XKB_KEY_dead_abovering: return U'\u02DA';
    case XKB_KEY_dead_doubleacute: return U'\u02DD';
    case XKB_KEY_dead_caron: return U'\u02C7';
    case XKB_KEY_dead_cedilla: return U'\u00B8';
    case XKB_KEY_dead_ogonek: return U'\u02DB';
    default: return std::nullopt;
    }
}

xcb_connection_t* qtConnection()
{
    // Null without an application object, and also when Qt runs on a platform other than X11;
    // callers then do without the server.
    auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

std::shared_ptr<const KeyboardLayout>& injectedLayout()
{
    static std::shared_ptr<const KeyboardLayout> layout;
    return layout;
}

std::shared_ptr<const KeyboardLayout>& liveLayout()
{
    // Kept apart from the injected layout, so injecting one and taking it away again leaves this
    // cache as it was.
    static std::shared_ptr<const KeyboardLayout> layout;
    return layout;
}

// Drops the cached live layout when the server reports a new keymap or a group switch; Qt's
// own keyboard handling already selects these XKB events on its connection.
class LayoutChangeFilter : public QAbstractNativeEventFilter {
public:
    explicit LayoutChangeFilter(uint8_t xkbFirstEvent)
        : xkbFirstEvent_(xkbFirstEvent)
    {
    }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        // The message is an xcb event only under this type name; the cast below relies on it.
        if (eventType != "xcb_generic_event_t")
            return false;
        auto* event = static_cast<xcb_generic_event_t*>(message);
        // The top bit marks events sent by another client, so it is masked off before comparing.
        if ((event->response_type & 0x7f) != xkbFirstEvent_)
            return false;
        // All XKB events share one event code; the second byte, which the generic struct calls
        // pad0, tells them apart.
        const uint8_t xkbType = event->pad0;
        if (xkbType == XCB_XKB_NEW_KEYBOARD_NOTIFY || xkbType == XCB_XKB_MAP_NOTIFY) {
            liveLayout().reset();
        } else if (xkbType == XCB_XKB_STATE_NOTIFY) {
            auto* state = reinterpret_cast<xcb_xkb_state_notify_event_t*>(event);
            // State events also come for modifier changes. Pressing Shift must not cost a new read
            // of the keymap, so only a change of group drops the cache.
            if (state->changed & XCB_XKB_STATE_PART_GROUP_STATE)
                liveLayout().reset();
        }
        // False lets Qt go on and handle the event itself.
        return false;
    }

private:
    uint8_t xkbFirstEvent_;
};

LayoutChangeFilter*& layoutChangeFilter()
{
    static LayoutChangeFilter* filter = nullptr;
    return filter;
}

void watchLayoutChanges(xcb_connection_t* connection)
{
    // current() calls this whenever its cache is empty, so a filter already in place ends it here.
    if (layoutChangeFilter() || !qApp)
        return;
    // The reply belongs to the connection and must not be freed. The server assigns the first
    // event number at run time, hence the query.
    const xcb_query_extension_reply_t* xkb = xcb_get_extension_data(connection, &xcb_xkb_id);
    if (!xkb || !xkb->present)
        return;
    layoutChangeFilter() = new LayoutChangeFilter(xkb->first_event);
    qApp->installNativeEventFilter(layoutChangeFilter());
    // Lives as long as the application: its destructor takes the filter out again, and the
    // cached layout read over the application's connection goes with it.
    qAddPostRoutine([] {
        // The pointer is cleared along with the filter, so a later application object in the same
        // process gets a filter of its own.
        delete std::exchange(layoutChangeFilter(), nullptr);
        liveLayout().reset();
    });
}

} // namespace

// The xkbcommon objects behind one layout. The group stays 0 for a layout built from names;
// fromX11() sets it to the server's current one.
struct KeyboardLayout::Impl {
    std::unique_ptr<xkb_context, ContextDeleter> context;
    std::unique_ptr<xkb_keymap, KeymapDeleter> keymap;
    std::unique_ptr<xkb_state, StateDeleter> scratch; // reset for every lookup
    xkb_layout_index_t group = 0;

    // Changes the shared scratch state although it is const, so two threads must not look up in
    // the same layout at once.
    std::optional<QString> lookup(qint64 virtualKeyCode, bool shift) const
    {
        const std::optional<quint32> keycode = KeyPositionTable::x11Keycode(virtualKeyCode);
        if (!keycode)
            return std::nullopt;
        xkb_mod_mask_t depressed = 0;
        if (shift) {
            // The position of Shift is the keymap's to define: index 0 gives mask 1, index 2 would
            // give 4.
            const xkb_mod_index_t index = xkb_keymap_mod_get_index(keymap.get(), XKB_MOD_NAME_SHIFT);
            if (index != XKB_MOD_INVALID)
                depressed = xkb_mod_mask_t(1) << index;
        }
        // Replaces the modifiers and the group completely, so a lookup with Shift leaves nothing
        // behind for the next one. The group goes in as the locked layout.
        xkb_state_update_mask(scratch.get(), depressed, 0, 0, 0, 0, group);
        // Also gives NoSymbol when the key produces several keysyms at once.
        const xkb_keysym_t sym = xkb_state_key_get_one_sym(scratch.get(), *keycode);
        if (sym == XKB_KEY_NoSymbol)
            return std::nullopt;
        if (const std::optional<char32_t> accent = spacingAccent(sym))
            return QString::fromUcs4(&*accent, 1);
        char buffer[16] = {};
        // The length counts the terminating NUL: "a" gives 2 and "é" gives 3. A failure is
        // negative and is caught by the same test.
        const int length = xkb_keysym_to_utf8(sym, buffer, sizeof buffer);
        if (length <= 1) // 0: no text; 1: only the terminating NUL
            return std::nullopt;
        const QString text = QString::fromUtf8(buffer);
        // Some keys convert to a control character, as Return does to "\r"; that is no text to
        // show.
        for (QChar c : text) {
            if (c.category() == QChar::Other_Control)
                return std::nullopt;
        }
        return text;
    }
};

KeyboardLayout::KeyboardLayout(std::unique_ptr<Impl> impl)
    : d(std::move(impl))
{
}

// Defined here because unique_ptr needs the complete Impl to destroy it.
KeyboardLayout::~KeyboardLayout() = default;

std::shared_ptr<KeyboardLayout> KeyboardLayout::fromNames(const QString& layout, const QString& variant)
{
    auto impl = std::make_unique<Impl>();
    // Keeps the XKB_DEFAULT_ environment variables out, so the result follows from the arguments
    // and not from the user's session.
    impl->context.reset(xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES));
    if (!impl->context)
        return nullptr;
    // The names struct only points into these two arrays, so they must live until the keymap is
    // compiled.
    const QByteArray layoutName = layout.toUtf8();
    const QByteArray variantName = variant.toUtf8();
    xkb_rule_names names = {};
    names.rules = "evdev";
    names.model = "pc105";
    names.layout = layoutName.constData();
    names.variant = variantName.isEmpty() ? nullptr : variantName.constData();
    impl->keymap.reset(xkb_keymap_new_from_names(impl->context.get(), &names, XKB_KEYMAP_COMPILE_NO_FLAGS));
    if (!impl->keymap)
        return nullptr;
    impl->scratch.reset(xkb_state_new(impl->keymap.get()));
    if (!impl->scratch)
        return nullptr;
    return std::shared_ptr<KeyboardLayout>(new KeyboardLayout(std::move(impl)));
}

std::shared_ptr<KeyboardLayout> KeyboardLayout::fromX11()
{
    xcb_connection_t* connection = qtConnection();
    if (!connection)
        return nullptr;
    // Has to succeed before the other xkb_x11 calls are made on this connection.
    if (!xkb_x11_setup_xkb_extension(connection, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                                     XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, nullptr, nullptr))
        return nullptr;
    const int32_t device = xkb_x11_get_core_keyboard_device_id(connection);
    if (device < 0)
        return nullptr;
    auto impl = std::make_unique<Impl>();
    impl->context.reset(xkb_context_new(XKB_CONTEXT_NO_FLAGS));
    if (!impl->context)
        return nullptr;
    impl->keymap.reset(xkb_x11_keymap_new_from_device(impl->context.get(), connection, device,
                                                      XKB_KEYMAP_COMPILE_NO_FLAGS));
    if (!impl->keymap)
        return nullptr;
    // Needed only to learn the current group. Lookups use a fresh state instead, so keys held or
    // locked at this moment do not colour the answers.
    std::unique_ptr<xkb_state, StateDeleter> live(
        xkb_x11_state_new_from_device(impl->keymap.get(), connection, device));
    if (!live)
        return nullptr;
    impl->group = xkb_state_serialize_layout(live.get(), XKB_STATE_LAYOUT_EFFECTIVE);
    impl->scratch.reset(xkb_state_new(impl->keymap.get()));
    if (!impl->scratch)
        return nullptr;
    // The constructor is private, which rules out make_shared.
    return std::shared_ptr<KeyboardLayout>(new KeyboardLayout(std::move(impl)));
}

std::shared_ptr<const KeyboardLayout> KeyboardLayout::current()
{
    if (injectedLayout())
        return injectedLayout();
    std::shared_ptr<const KeyboardLayout>& live = liveLayout();
    if (!live) {
        if (xcb_connection_t* connection = qtConnection()) {
            // The filter goes in before the keymap is read, so a change reported after the read
            // still empties the cache.
            watchLayoutChanges(connection);
            live = fromX11();
        }
        // A failed read leaves the cache empty, so the next call tries the server again; the US
        // layout is compiled once and never stored as the live one.
        if (!live) {
            // No X server to ask: the layout the stored key codes are named after.
            static const std::shared_ptr<const KeyboardLayout> us = fromNames(QStringLiteral("us"));
            return us;
        }
    }
    // Callers share ownership: a layout they hold stays valid after the cache drops it, but no
    // longer follows changes.
    return live;
}

void KeyboardLayout::setCurrent(std::shared_ptr<const KeyboardLayout> layout)
{
    injectedLayout() = std::move(layout);
}

std::optional<QString> KeyboardLayout::character(qint64 virtualKeyCode) const
{
    return d->lookup(virtualKeyCode, false);
}

std::optional<QString> KeyboardLayout::characters(qint64 virtualKeyCode, bool shift) const
{
    return d->lookup(virtualKeyCode, shift);
}

QString KeyboardLayout::groupName() const
{
    // A group can lack a name; the result is then an empty string.
    const char* name = xkb_keymap_layout_get_name(d->keymap.get(), d->group);
    return name ? QString::fromUtf8(name) : QString();
}

} // namespace platform
