/*
 * Checks how the monitor turns shortcuts into key grabs and grabs back into handler calls. A fake
 * center is injected through two functions, one that grabs and returns a token and one that
 * releases by token. A press enters through the stored hook, waits in the event queue and reaches
 * the handler only if the registration still stands by then, so the tests pump events between
 * pressing and counting. The last test uses the shared center instead and runs only where that is
 * unavailable.
 */
#include "Chordwell/GlobalHotKeyMonitor.h"
#include "Platform/HotKeyCenter.h"

#include <QCoreApplication>

#include "TestShortcuts.h"

#include <gtest/gtest.h>

#include <set>

using namespace chordwell;
using chordwell::Modifier::ctrl;
using chordwell::Modifier::super;
using chordwell::Modifier::shift;
using platform::HotKeyCenter;

namespace {

// Stands in for the X server: hands out tokens, refuses listed keycodes, keeps the press hooks.
struct FakeCenter {
    std::set<quint32> refusedKeycodes;
    std::map<quint64, std::pair<quint32, quint32>> grabbed; // token -> keycode, modifiers
    std::map<quint64, std::function<void()>> hooks;
    // Tokens start at 1 because 0 is the answer for a refused grab.
    quint64 next = 1;

    GlobalHotKeyMonitor::Dependencies dependencies()
    {
        return {
            [this](quint32 keycode, quint32 modifiers, std::function<void()> onPress) -> quint64 {
                if (refusedKeycodes.count(keycode))
                    return 0;
                // Both maps use the same token, and the increment comes last, so the first grab is
                // stored and returned as 1. Releasing erases only the grab; the hook stays.
                grabbed[next] = {keycode, modifiers};
                hooks[next] = std::move(onPress);
                return next++;
            },
            [this](quint64 token) { grabbed.erase(token); },
        };
    }
};

} // namespace

TEST(GlobalHotKeyMonitor, TranslatesKeysAndModifiersForTheGrab)
{
    FakeCenter center;
    GlobalHotKeyMonitor monitor(center.dependencies());
    ASSERT_TRUE(monitor.registerHotKey(key(9, super | shift | Modifier::capsLock | Modifier::function), 1, [] {}));
    ASSERT_EQ(center.grabbed.size(), 1u);
    // Key code 9 becomes keycode 55, and Caps Lock and Function are dropped: only Super and Shift
    // reach the grab.
    EXPECT_EQ(center.grabbed.begin()->second, (std::pair<quint32, quint32>{55, HotKeyCenter::Super | HotKeyCenter::Shift}));
    EXPECT_EQ(GlobalHotKeyMonitor::hotKeyModifiers(ctrl | Modifier::alt),
              quint32(HotKeyCenter::Ctrl | HotKeyCenter::Alt));
    // A key code without a position on PC keyboards cannot be grabbed.
    EXPECT_FALSE(monitor.registerHotKey(key(52, ctrl), 2, [] {}));
}

TEST(GlobalHotKeyMonitor, ReRegisteringReplacesAndARefusalLeavesTheIdUnregistered)
{
    FakeCenter center;
    GlobalHotKeyMonitor monitor(center.dependencies());
    ASSERT_TRUE(monitor.registerHotKey(key(9, ctrl), 1, [] {}));
    // Unbound: refused at once, the live registration stays.
    EXPECT_FALSE(monitor.registerHotKey(CustomKeyboardShortcut::none(), 1, [] {}));
    EXPECT_TRUE(monitor.isRegistered(1));
    EXPECT_EQ(center.grabbed.size(), 1u);

    center.refusedKeycodes = {45}; // K
    EXPECT_FALSE(monitor.registerHotKey(key(40, ctrl), 1, [] {}));
    EXPECT_FALSE(monitor.isRegistered(1));
    // The grab for key 9 was released before keycode 45 was tried, so the refusal leaves neither
    // of them.
    EXPECT_TRUE(center.grabbed.empty());
}

TEST(GlobalHotKeyMonitor, PressesRunOnTheNextTurnAndOnlyWhileRegistered)
{
    FakeCenter center;
    GlobalHotKeyMonitor monitor(center.dependencies());
    int fired = 0;
    ASSERT_TRUE(monitor.registerHotKey(key(9, ctrl), 1, [&] { ++fired; }));
    const quint64 token = center.grabbed.begin()->first;

    // The hook only queues the press; the handler runs once events are processed, which is why the
    // count is still 0 on the next line.
    center.hooks[token]();
    EXPECT_EQ(fired, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(fired, 1);

    // This press is already queued when the id is unregistered, and must be dropped: the count
    // stays at 1.
    center.hooks[token]();
    monitor.unregister(1);
    QCoreApplication::processEvents();
    EXPECT_EQ(fired, 1);

    monitor.unregisterAll();
    monitor.unregisterAll();
    EXPECT_TRUE(center.grabbed.empty());

    // Destroying a monitor releases its grabs and drops presses still queued.
    auto owned = std::make_unique<GlobalHotKeyMonitor>(center.dependencies());
    ASSERT_TRUE(owned->registerHotKey(key(9, ctrl), 3, [&] { ++fired; }));
    // Tokens ascend, so the last hook belongs to the grab just made by the second monitor.
    center.hooks.rbegin()->second();
    owned.reset();
    QCoreApplication::processEvents();
    EXPECT_EQ(fired, 1);
    EXPECT_TRUE(center.grabbed.empty());
}

TEST(GlobalHotKeyMonitor, WithoutAnXServerEveryRegistrationFailsCleanly)
{
    // With a server present the grabs below could succeed. Without one, the center answers with
    // token 0, the same value the fake uses for a refusal.
    if (HotKeyCenter::shared().isAvailable())
        GTEST_SKIP() << "runs on the offscreen platform";
    GlobalHotKeyMonitor monitor;
    EXPECT_FALSE(monitor.registerHotKey(key(9, super | shift), 1, [] {}));
    EXPECT_FALSE(monitor.isRegistered(1));
    EXPECT_EQ(HotKeyCenter::shared().grab(55, HotKeyCenter::Super, [] {}), 0u);
}
