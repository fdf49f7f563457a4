// Windows shown while the overlay is up float above it until it goes, and the keyboard comes
// back to the overlay when the last of them closes, unless the user asked for another window
// right then; offscreen, with the windows' own flags and a desktop that reports what a test sends.
#include "Marbletab/OverlayWindow/FloatingPanel.h"
#include "Marbletab/OverlayWindow/OverlayWindowStacking.h"
#include "Marbletab/OverlayWindow/WindowManagerHandOver.h"
#include "Platform/DesktopEventMonitor.h"
#include "support/WaitUntil.h"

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
    OverlayWindowStacking stacking{&overlay, [this] { ++keyboardTaken; }, [] {}};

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

namespace {

// The hand-over with a desktop that reports what the test sends, in the X server's order, at the
// next catch-up. The order's numbers wrap around during the test, as the server's do in time.
struct HandOver : ::testing::Test {
    using Report = std::function<void(WindowManagerHandOver&, quint32 order)>;
    static constexpr quint64 kOurWindow = 7;
    static constexpr quint64 kTheirWindow = 9;

    quint32 serverOrder = 0xfffffffd;
    std::vector<std::pair<Report, quint32>> sent;
    bool watching = false;
    WindowManagerHandOver handOver{{[this] { return ++serverOrder; }, &platform::DesktopEventMonitor::cameAfter,
                                    [this] {
                                        for (const auto& [report, order] : std::exchange(sent, {}))
                                            report(handOver, order);
                                    },
                                    [this](bool on) { watching = on; },
                                    [](quint64 window) { return window == kOurWindow; }}};

    void send(const Report& report) { sent.emplace_back(report, ++serverOrder); }
};

const HandOver::Report keyOrClick = [](WindowManagerHandOver& h, quint32 order) { h.pressed(order); };

} // namespace

TEST_F(HandOver, TheKeyboardComesBackOnlyFromAHandOverNobodyAskedFor)
{
    const struct {
        const char* what;
        std::vector<Report> afterTheClose;
        bool comesBack;
    } cases[] = {
        {"nothing: the window manager's own hand-over", {}, true},
        {"our own request for the overlay",
         {[](WindowManagerHandOver& h, quint32 order) { h.activationRequested(kOurWindow, order); }}, true},
        {"a key (a chord of the window manager) or a click", {keyOrClick}, false},
        {"a pager's or a task bar's request",
         {[](WindowManagerHandOver& h, quint32 order) { h.activationRequested(kTheirWindow, order); }}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(handOver.keyboardComesBack()) << "no window closed";
        // The key that closes the window, read only once it is gone, never counts.
        send(keyOrClick);
        handOver.windowClosed();
        EXPECT_TRUE(watching);
        EXPECT_TRUE(handOver.keyboardComesBack());
        for (const Report& report : c.afterTheClose)
            send(report);
        EXPECT_EQ(handOver.keyboardComesBack(), c.comesBack);
        handOver.end();
        EXPECT_FALSE(watching);
    }
}

TEST_F(HandOver, TheMomentEndsByItself)
{
    handOver.windowClosed();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !handOver.isRunning(); })) << "still running";
    EXPECT_FALSE(watching) << "key presses are still watched";
    EXPECT_FALSE(handOver.keyboardComesBack());
}
