// Windows shown while the overlay is up float above it until it goes, and the keyboard comes
// back to the overlay when the last of them closes; offscreen, with the windows' own flags.
#include "Marbletab/OverlayWindow/FloatingPanel.h"
#include "Marbletab/OverlayWindow/OverlayWindowStacking.h"

#include <QDialog>
#include <QMenu>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

bool floats(const QWidget& window)
{
    return window.windowHandle() && window.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint);
}

struct Stacking : ::testing::Test {
    FloatingPanel overlay{6};
    int keyboardTaken = 0;
    OverlayWindowStacking stacking{&overlay, [this] { ++keyboardTaken; }};

    void SetUp() override
    {
        overlay.resize(320, 200);
        overlay.orderFront(false);
    }
};

} // namespace

TEST_F(Stacking, WindowsAndDialogsShownOverTheOverlayFloatUntilItGoes)
{
    QWidget window;
    QDialog dialog;
    QWidget ownFloating(nullptr, Qt::Window | Qt::WindowStaysOnTopHint);
    QMenu menu;
    menu.addAction(QStringLiteral("entry"));
    QWidget panel(nullptr, Qt::Tool);
    const struct {
        QWidget* widget;
        bool floatsWhileUp;
        bool floatsAfter;
        const char* what;
    } cases[] = {
        {&window, true, false, "an ordinary window"},
        {&dialog, true, false, "a dialog"},
        {&ownFloating, true, true, "a window that floats of its own"},
        {&menu, false, false, "a menu"},
        {&panel, false, false, "a tool panel"},
    };
    for (const auto& c : cases) {
        c.widget->resize(200, 100);
        c.widget->show();
        EXPECT_EQ(floats(*c.widget), c.floatsWhileUp) << c.what;
    }
    EXPECT_EQ(stacking.floatingWindows().size(), 3);

    overlay.orderOut();
    for (const auto& c : cases)
        EXPECT_EQ(floats(*c.widget), c.floatsAfter) << c.what << " once the overlay is gone";
    EXPECT_TRUE(stacking.floatingWindows().isEmpty());

    // Shown with no overlay up, a window stays an ordinary one.
    QWidget later;
    later.show();
    EXPECT_FALSE(floats(later));
}

TEST_F(Stacking, AWindowBroughtForwardOverTheOverlayFloatsToo)
{
    overlay.orderOut();
    QWidget window;
    window.show();
    overlay.orderFront(false);
    EXPECT_FALSE(floats(window));
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.isActiveWindow(); }));
    EXPECT_TRUE(floats(window));
}

TEST_F(Stacking, TheOverlayTakesTheKeyboardBackWhenTheLastWindowAboveItCloses)
{
    QWidget first;
    QDialog second;
    first.show();
    second.show();
    second.hide();
    QTest::qWait(0);
    EXPECT_EQ(keyboardTaken, 0) << "a window above the overlay is still open";
    first.hide();
    ASSERT_TRUE(QTest::qWaitFor([&] { return keyboardTaken == 1; }));

    // With the overlay gone, nothing is taken.
    first.show();
    overlay.orderOut();
    first.hide();
    QTest::qWait(0);
    EXPECT_EQ(keyboardTaken, 1);
}
