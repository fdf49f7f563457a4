// Global hot keys against a real X server: grabs made through the binder fire on XTest presses,
// whatever the lock keys, and a combination another client holds is refused without leftovers.
#include "Chordwell/GlobalHotkeyBinder.h"
#include "Marbletab/App/AppDelegate.h"
#include "Marbletab/Models/GlobalHotkeyAction.h"
#include "Platform/HotKeyCenter.h"
#include "Platform/KeyboardLayout.h"
#include "support/WaitUntil.h"

#include <QGuiApplication>
#include <QProcess>
#include <QTest>
#include <QWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <initializer_list>

// Xlib last: its macros (Bool, None, Status) clash with the headers above.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <xcb/xcb.h>
#undef Bool
#undef None
#undef Status

using namespace chordwell;
using Global = GlobalHotkeyAction;

namespace {

constexpr xcb_keycode_t kKeyV = 55, kKeyK = 45;

using testsupport::waitUntil;

// Lets queued work settle, so a second firing would have shown up.
void settle(int ms = 300)
{
    testsupport::letTimePass(ms);
}

// Another X client: presses keys with XTest and grabs keys of its own.
class OtherClient {
public:
    OtherClient()
        : display_(XOpenDisplay(nullptr)), xcb_(xcb_connect(nullptr, nullptr))
    {
    }
    ~OtherClient()
    {
        if (display_)
            XCloseDisplay(display_);
        xcb_disconnect(xcb_);
    }

    bool ok() const { return display_ && !xcb_connection_has_error(xcb_); }

    KeyCode keycode(KeySym sym) const { return XKeysymToKeycode(display_, sym); }

    // Presses the keys in order, then releases them in reverse order.
    void press(std::initializer_list<KeyCode> keys)
    {
        for (KeyCode key : keys)
            XTestFakeKeyEvent(display_, key, 1, 0);
        for (auto it = std::rbegin(keys); it != std::rend(keys); ++it)
            XTestFakeKeyEvent(display_, *it, 0, 0);
        XSync(display_, 0);
    }

    void toggle(KeySym lockKey) { press({keycode(lockKey)}); }

    // Presses the keys and keeps them down; release() lets them go in reverse order.
    void hold(std::initializer_list<KeyCode> keys)
    {
        for (KeyCode key : keys)
            XTestFakeKeyEvent(display_, key, 1, 0);
        XSync(display_, 0);
    }
    void release(std::initializer_list<KeyCode> keys)
    {
        for (auto it = std::rbegin(keys); it != std::rend(keys); ++it)
            XTestFakeKeyEvent(display_, *it, 0, 0);
        XSync(display_, 0);
    }

    // An active keyboard grab of this client's own, which takes every key event.
    bool grabKeyboard()
    {
        return XGrabKeyboard(display_, DefaultRootWindow(display_), 0, GrabModeAsync, GrabModeAsync, CurrentTime) ==
               GrabSuccess;
    }
    void ungrabKeyboard()
    {
        XUngrabKeyboard(display_, CurrentTime);
        XSync(display_, 0);
    }

    // The server's key repeat, which every X session has on unless the user turned it off.
    void repeatHeldKeys()
    {
        XAutoRepeatOn(display_);
        XSync(display_, 0);
    }

    unsigned modifierOf(KeySym sym) const { return XkbKeysymToModifiers(display_, sym); }

    bool lockIsOn(unsigned mask)
    {
        XkbStateRec state;
        XkbGetState(display_, XkbUseCoreKbd, &state);
        return (state.locked_mods & mask) != 0;
    }

    // A checked grab on the root window: false when the server refuses it.
    bool grab(xcb_keycode_t key, uint16_t modifiers)
    {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(xcb_)).data->root;
        xcb_generic_error_t* error = xcb_request_check(
            xcb_, xcb_grab_key_checked(xcb_, 0, root, modifiers, key, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        free(error);
        return error == nullptr;
    }

    void ungrabAll()
    {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(xcb_)).data->root;
        // Waited for: a grab made next on another connection must find the keys free.
        free(xcb_request_check(xcb_, xcb_ungrab_key_checked(xcb_, XCB_GRAB_ANY, root, XCB_MOD_MASK_ANY)));
    }

private:
    Display* display_;
    xcb_connection_t* xcb_;
};

class HotKeyGrabTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(platform::HotKeyCenter::shared().isAvailable()) << "needs the xcb platform";
        ASSERT_TRUE(other.ok());
        binder.setHandler([this] { ++fired; }, Global::toggleOverlay);
        binder.activate();
        ASSERT_TRUE(monitor->isRegistered(1));
    }

    void TearDown() override
    {
        binder.deactivate();
        other.ungrabAll();
    }

    void pressSuperShiftV() { other.press({other.keycode(XK_Super_L), other.keycode(XK_Shift_L), kKeyV}); }

    QTemporaryDir dir;
    platform::UserDefaults defaults{dir.filePath(QStringLiteral("settings.json"))};
    ShortcutStore<Global> store{QStringLiteral("Tovan.GlobalHotkey"), defaults};
    std::shared_ptr<GlobalHotKeyMonitor> monitor = std::make_shared<GlobalHotKeyMonitor>();
    GlobalHotkeyBinder<Global> binder{store, monitor, ShortcutPolicy::globalHotkey(), SystemShortcutState::live()};
    OtherClient other;
    int fired = 0;
};

} // namespace

TEST_F(HotKeyGrabTest, TheDefaultHotKeyFiresOncePerPressWithAnyLockKeyState)
{
    pressSuperShiftV();
    ASSERT_TRUE(waitUntil([&] { return fired == 1; }));
    settle();
    EXPECT_EQ(fired, 1);

    // Without Shift it is another combination.
    other.press({other.keycode(XK_Super_L), kKeyV});
    settle();
    EXPECT_EQ(fired, 1);

    struct Lock {
        KeySym key;
        unsigned mask;
        const char* name;
    };
    const unsigned numLockMask = other.modifierOf(XK_Num_Lock);
    ASSERT_NE(numLockMask, 0u);
    for (const Lock& lock : {Lock{XK_Caps_Lock, LockMask, "Caps Lock"}, Lock{XK_Num_Lock, numLockMask, "Num Lock"}}) {
        SCOPED_TRACE(lock.name);
        const int before = fired;
        other.toggle(lock.key);
        ASSERT_TRUE(other.lockIsOn(lock.mask));
        pressSuperShiftV();
        EXPECT_TRUE(waitUntil([&] { return fired == before + 1; }));
        settle();
        EXPECT_EQ(fired, before + 1);
        other.toggle(lock.key);
        EXPECT_FALSE(other.lockIsOn(lock.mask));
    }

    // Both locks at once.
    other.toggle(XK_Caps_Lock);
    other.toggle(XK_Num_Lock);
    pressSuperShiftV();
    EXPECT_TRUE(waitUntil([&] { return fired == 4; }));
    other.toggle(XK_Caps_Lock);
    other.toggle(XK_Num_Lock);
}

TEST_F(HotKeyGrabTest, HoldingTheHotKeyFiresOnce)
{
    // A held key comes back about 25 times a second, as release and press pairs.
    other.repeatHeldKeys();
    const auto xdotool = [](const QStringList& arguments) {
        return QProcess::execute(QStringLiteral("xdotool"), arguments) == 0;
    };
    ASSERT_TRUE(xdotool({QStringLiteral("keydown"), QStringLiteral("super+shift+v")}));
    settle(1500); // held
    ASSERT_TRUE(xdotool({QStringLiteral("keyup"), QStringLiteral("super+shift+v")}));
    EXPECT_TRUE(waitUntil([&] { return fired >= 1; }));
    settle();
    EXPECT_EQ(fired, 1);

    // Released and pressed again, it fires again.
    pressSuperShiftV();
    EXPECT_TRUE(waitUntil([&] { return fired == 2; }));
}

TEST_F(HotKeyGrabTest, AHotKeyWhoseReleaseWentElsewhereFiresOnItsNextPress)
{
    // A window of ours that grabs the keyboard while the hot key is down (a menu opening) takes
    // the key's release; one of another client's grabs takes it out of our sight.
    const struct {
        const char* name;
        bool releasedToOtherClient;
    } cases[] = {{"released to a window of ours", false}, {"released to another client", true}};
    const std::initializer_list<KeyCode> keys{other.keycode(XK_Super_L), other.keycode(XK_Shift_L), kKeyV};
    xcb_connection_t* ours = qApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fired = 0;
        other.hold(keys);
        ASSERT_TRUE(waitUntil([&] { return fired == 1; }));

        QWidget menu;
        menu.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
        const auto grab = xcb_grab_keyboard(ours, 0, xcb_window_t(menu.winId()), XCB_CURRENT_TIME,
                                            XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
        xcb_grab_keyboard_reply_t* grabbed = xcb_grab_keyboard_reply(ours, grab, nullptr);
        ASSERT_TRUE(grabbed && grabbed->status == XCB_GRAB_STATUS_SUCCESS);
        free(grabbed);
        const auto ungrab = [&] { free(xcb_request_check(ours, xcb_ungrab_keyboard_checked(ours, XCB_CURRENT_TIME))); };
        if (c.releasedToOtherClient) {
            ungrab();
            ASSERT_TRUE(other.grabKeyboard());
        }
        other.release(keys);
        settle();
        if (c.releasedToOtherClient) {
            other.ungrabKeyboard();
            settle(3100); // longer than any key repeat delay
        } else {
            ungrab();
        }

        pressSuperShiftV();
        EXPECT_TRUE(waitUntil([&] { return fired == 2; }));
    }
}

TEST_F(HotKeyGrabTest, ACombinationAnotherClientHoldsIsRefusedAndLeavesNoGrabBehind)
{
    // The other client holds only the Caps Lock variant of Ctrl+Shift+K, so the first variant
    // we grab succeeds and must be undone.
    ASSERT_TRUE(other.grab(kKeyK, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_LOCK));
    const CustomKeyboardShortcut ctrlShiftK(40, Modifier::ctrl | Modifier::shift, QStringLiteral("Ctrl+Shift+K"));
    EXPECT_FALSE(binder.commit(ctrlShiftK, Global::toggleOverlay));
    ASSERT_TRUE(binder.lastError());
    EXPECT_EQ(binder.lastError()->kind, GlobalHotkeyError::Kind::rejectedByOS);
    EXPECT_EQ(binder.lastError()->attempted, ctrlShiftK);
    const auto superShiftV = ShortcutActionTraits<Global>::defaultShortcut(Global::toggleOverlay);
    EXPECT_EQ(binder.lastError()->kept, superShiftV);
    EXPECT_EQ(store.shortcut(Global::toggleOverlay), superShiftV);

    // The plain variant is free again: no grab of ours was left behind.
    OtherClient third;
    EXPECT_TRUE(third.grab(kKeyK, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT));
    third.ungrabAll();

    // The kept hot key is live again.
    pressSuperShiftV();
    EXPECT_TRUE(waitUntil([&] { return fired == 1; }));
}

TEST_F(HotKeyGrabTest, UnregisteringFreesTheCombinationForOtherClients)
{
    EXPECT_FALSE(other.grab(kKeyV, XCB_MOD_MASK_4 | XCB_MOD_MASK_SHIFT));
    binder.deactivate();
    for (uint16_t lock : {uint16_t(0), uint16_t(XCB_MOD_MASK_LOCK)})
        EXPECT_TRUE(other.grab(kKeyV, uint16_t(XCB_MOD_MASK_4 | XCB_MOD_MASK_SHIFT | lock)));
    other.ungrabAll();

    // Unbinding does the same while active.
    binder.activate();
    ASSERT_TRUE(monitor->isRegistered(1));
    EXPECT_TRUE(binder.commit(CustomKeyboardShortcut::none(), Global::toggleOverlay));
    EXPECT_TRUE(other.grab(kKeyV, XCB_MOD_MASK_4 | XCB_MOD_MASK_SHIFT));
    pressSuperShiftV();
    settle();
    EXPECT_EQ(fired, 0);
}

TEST(TovanHotKey, TheLaunchRegistersTheDefaultHotKeyAndAPressIsLogged)
{
    static QStringList messages;
    messages.clear();
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
        messages << text;
    });
    {
        AppDelegate delegate;
        delegate.setupHotKey();
        EXPECT_TRUE(messages.contains(QStringLiteral("Global hotkey Super+Shift+V registered"))) << messages.join('\n').toStdString();

        OtherClient other;
        other.press({other.keycode(XK_Super_L), other.keycode(XK_Shift_L), kKeyV});
        EXPECT_TRUE(waitUntil([] { return messages.count(QStringLiteral("Global hotkey pressed")) == 1; }));
        settle();
        EXPECT_EQ(messages.count(QStringLiteral("Global hotkey pressed")), 1);
    }
    // Quitting releases the grab.
    OtherClient other;
    EXPECT_TRUE(other.grab(kKeyV, XCB_MOD_MASK_4 | XCB_MOD_MASK_SHIFT));
    other.ungrabAll();
    qInstallMessageHandler(previous);
}
