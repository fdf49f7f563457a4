// The key-event monitor against a real X server: every key press the server sends acts once,
// however many widgets Qt hands it to, and modifier keys alone reach no callback.
#include "Chordwell/KeyboardEventMonitor.h"
#include "Chordwell/ShortcutEngine.h"
#include "Marbletab/Models/TovanShortcutAction.h"
#include "support/WaitUntil.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <initializer_list>

// Xlib last: its macros (Bool, None, Status) clash with the headers above.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#undef Bool
#undef None
#undef Status

using namespace chordwell;
using Local = TovanShortcutAction;

namespace {

using testsupport::waitUntil;

// Presses the keys in order with XTest, then releases them in reverse order.
void press(Display* display, std::initializer_list<KeySym> keys)
{
    for (KeySym key : keys)
        XTestFakeKeyEvent(display, XKeysymToKeycode(display, key), 1, 0);
    for (auto it = std::rbegin(keys); it != std::rend(keys); ++it)
        XTestFakeKeyEvent(display, XKeysymToKeycode(display, *it), 0, 0);
    XSync(display, 0);
}

} // namespace

TEST(KeyboardEventMonitorX11, EachKeyPressActsOnceAndModifierKeysAloneAreLeftAlone)
{
    QTemporaryDir dir;
    platform::UserDefaults defaults{dir.filePath(QStringLiteral("settings.json"))};
    ShortcutStore<Local> store{QStringLiteral("Tovan.localShortcuts"), defaults};
    ShortcutEngine<Local> engine{store};
    std::vector<Local> actions;
    int asked = 0;
    int keyUps = 0;
    KeyboardEventMonitor<Local> monitor(
        engine, [&](Local action) { actions.push_back(action); },
        [&](const KeyEventValue&, std::optional<Local>) {
            ++asked;
            return false; // pass every key on, so Qt offers it to each widget that ignores it
        },
        [&](const KeyEventValue&) { ++keyUps; });

    // The focus widget and its parent ignore keys: Qt hands each key to the window, the focus
    // widget, its parent and the top-level widget.
    QWidget window;
    auto* panel = new QWidget(&window);
    auto* target = new QWidget(panel);
    target->setFocusPolicy(Qt::StrongFocus);
    target->setMinimumSize(40, 40);
    (new QVBoxLayout(panel))->addWidget(target);
    (new QVBoxLayout(&window))->addWidget(panel);
    window.resize(200, 120);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    target->setFocus();
    ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == target; }));
    monitor.start();

    Display* display = XOpenDisplay(nullptr);
    ASSERT_TRUE(display);
    press(display, {XK_Control_L, XK_z});
    EXPECT_TRUE(waitUntil([&] { return keyUps >= 1; }));
    // A second key through the same path: whatever arrived late would show up by now.
    press(display, {XK_Shift_L});
    press(display, {XK_x});
    EXPECT_TRUE(waitUntil([&] { return keyUps >= 2; }));
    XCloseDisplay(display);
    QCoreApplication::processEvents();

    EXPECT_EQ(actions, std::vector<Local>{Local::undoDelete});
    EXPECT_EQ(asked, 2) << "Ctrl+Z and X once each; Ctrl and Shift alone never";
    EXPECT_EQ(keyUps, 2) << "the releases of Z and X";
}
