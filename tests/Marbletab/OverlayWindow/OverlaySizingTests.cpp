/*
 * Drives the overlay's sizing through a real controller and panel, while the harness supplies the
 * screens, settings, caret, mouse button and work queue. A typical test shows the panel, reports
 * content heights through applyContentFit or changes the sizing state, and compares the frame that
 * results. Deferred work runs when a test turns h.queue by hand, so delays can be checked exactly.
 * The last two tests move the real window focus and check when its loss closes the panel.
 */
#include "Marbletab/OverlayWindow/OverlayPanel.h"
#include "Marbletab/OverlayWindow/OverlayWindowController.h"
#include "OverlayWindowTestSupport.h"
#include "support/WaitUntil.h"

#include <QApplication>
#include <QDialog>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

using namespace overlaytest;

namespace {

class OverlaySizingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The controller is built from the harness's environment, and the panel can be fetched
        // only after setupOverlayPanel.
        controller = std::make_unique<OverlayWindowController>(h.environment(), h.dependencies());
        controller->setupOverlayPanel();
        panel = controller->overlayPanel();
    }
    // In the bottom-left space, so y is the panel's lower edge and topLeft() its lower left
    // corner.
    QRectF frame() const { return h.screens.frame(*panel); }
    void show()
    {
        // This is a toggle, so the panel must be hidden when show is called. A failed assertion
        // leaves only this helper; the calling test goes on.
        controller->toggleOverlay();
        ASSERT_TRUE(panel->isVisible());
    }
    OverlaySizing& sizing() { return controller->sizing(); }

    // Declared before the controller, so that it is destroyed after it: members go in reverse
    // order.
    Harness h;
    std::unique_ptr<OverlayWindowController> controller;
    OverlayPanel* panel = nullptr;
};

} // namespace

TEST_F(OverlaySizingTest, ADeadBandABurstLimitAndOneTrailingRefitKeepTheHeightFromOscillating)
{
    show();
    sizing().applyContentFit(597);
    EXPECT_EQ(frame(), QRectF(500, 92, 400, 600));
    EXPECT_EQ(sizing().state().contentFitCorrections, 0) << "the dead band counts nothing";

    // Re-placed on the side it was shown on, by the anchor of the show.
    sizing().applyContentFit(500);
    // The panel still hangs below the caret: its upper edge stays at 692, which gives y = 692 -
    // 500 = 192.
    EXPECT_EQ(frame(), QRectF(500, 192, 400, 500));

    // A new burst: twelve resizes, then the thirteenth waits for one trailing refit.
    h.queue.advance(1);
    // The heights alternate so that each call is a change well outside the dead band. The last
    // one, i = 11, leaves 400.
    for (int i = 0; i < 12; ++i)
        sizing().applyContentFit(i % 2 ? 400 : 300);
    EXPECT_EQ(frame().height(), 400);
    sizing().applyContentFit(300);
    EXPECT_EQ(frame().height(), 400);
    EXPECT_DOUBLE_EQ(h.queue.lastDelay(), 0.25);
    // This stops just short of the 0.25 delay; the 0.01 after it completes the wait.
    h.queue.advance(0.24);
    EXPECT_EQ(frame().height(), 400);
    h.queue.advance(0.01);
    EXPECT_EQ(frame().height(), 300);

    // A fit in between replaces the pending refit: only the last height is applied.
    for (int i = 0; i < 12; ++i)
        sizing().applyContentFit(i % 2 ? 300 : 400);
    // Holding the shared pointer keeps the job alive, so its cancelled flag can still be read
    // after another has replaced it.
    const std::shared_ptr<WorkItem> refit = sizing().pendingJob();
    ASSERT_TRUE(refit);
    h.queue.advance(0.1);
    sizing().applyContentFit(350);
    EXPECT_TRUE(refit->isCancelled());
    // Long enough for the cancelled job's time to pass as well, so a refit to its older height
    // would show.
    h.queue.advance(0.5);
    EXPECT_EQ(frame().height(), 350);
}

TEST_F(OverlaySizingTest, TheHeightStaysBetweenTheContentsMinimumTheStoredHeightAndTheScreen)
{
    show();
    sizing().applyContentFit(900);
    EXPECT_EQ(frame().height(), 600) << "cut to the stored height";
    sizing().state().lastMinimumContentHeight = 200;
    sizing().applyContentFit(50);
    EXPECT_EQ(frame().height(), 200) << "raised to the content's minimum";
    h.settings->set(QStringLiteral("overlayHeight.vertical"), 2000.0);
    sizing().applyContentFit(1500);
    // Two limits apply in turn: the panel's maximum of 875 - 16 = 859, then the 700 - 8 = 692
    // points below the caret.
    EXPECT_EQ(frame(), QRectF(500, 0, 400, 692)) << "never over the caret's line: the room below it";
    EXPECT_EQ(panel->maximumHeight(), 859) << "never above the visible height - 16";
    // A content fit that the room takes back is no correction to make again.
    const int corrections = sizing().state().contentFitCorrections;
    // The height asked for still differs from the 692 shown. Counting each such request would use
    // up the burst limit without changing the frame.
    sizing().applyContentFit(1500);
    EXPECT_EQ(sizing().state().contentFitCorrections, corrections);

    // A hidden panel is only resized; its bottom-left corner stays.
    controller->closeOverlay();
    const QPointF origin = frame().topLeft();
    sizing().applyContentFit(300);
    EXPECT_EQ(frame(), QRectF(origin, QSizeF(400, 300)));
}

TEST_F(OverlaySizingTest, FitsWaitWhileACardASheetAResizeOrADragIsInProgress)
{
    show();
    QDialog sheet(panel);
    sheet.setWindowModality(Qt::WindowModal);
    // Each entry switches one obstacle on or off. The drag needs the button down as well, because
    // a manual position alone does not hold fits back.
    const std::vector<std::pair<const char*, std::function<void(bool)>>> pauses{
        {"card", [&](bool on) { sizing().setOverlayModalPresented(on, false); }},
        {"sheet", [&](bool on) { sheet.setVisible(on); }},
        {"live resize", [&](bool on) { sizing().state().isLiveResizing = on; }},
        {"drag", [&](bool on) {
             sizing().state().hasManualOverlayPosition = on;
             h.buttonDown = on;
         }},
    };
    // Starts far from the 600 shown and changes by 50 each round, so a fit that goes through is
    // always visible in the frame.
    double height = 300;
    for (const auto& [name, pause] : pauses) {
        pause(true);
        const QRectF before = frame();
        sizing().applyContentFit(height);
        EXPECT_EQ(frame(), before) << name;
        // The height is remembered although it is not applied; a later refit works from it.
        EXPECT_EQ(sizing().state().lastContentFitHeight, height) << name;
        pause(false);
        sizing().applyContentFit(height);
        // The queue is not turned in this test, so the new height comes from the direct call and
        // not from a postponed one.
        EXPECT_EQ(frame().height(), height) << name;
        height += 50;
    }

    // Closing a card with a refit applies the height reported meanwhile.
    sizing().setOverlayModalPresented(true, false);
    sizing().applyContentFit(420);
    // The second argument asks for the refit, which takes effect at once, from 450 to 420.
    sizing().setOverlayModalPresented(false, true);
    EXPECT_EQ(frame().height(), 420);
    // No card marked as presented: nothing at all, not even a counter reset.
    sizing().state().contentFitCorrections = 5;
    sizing().setOverlayModalPresented(false, true);
    EXPECT_EQ(sizing().state().contentFitCorrections, 5);
}

TEST_F(OverlaySizingTest, AHandMovedPanelKeepsItsTopLeftCornerAndRefitsWhenTheButtonComesUp)
{
    show();
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(10, 10), QPointF(10, 10), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    controller->beginOverlayDrag(panel->rootView(), press);
    EXPECT_TRUE(sizing().state().hasManualOverlayPosition);
    h.screens.setFrame(*panel, QRectF(100, 200, 400, 600)); // where the user left it: top at 800
    sizing().applyContentFit(400);
    // The upper edge at 800 is kept, 800 - 400 = 400, and the caret no longer decides the place.
    EXPECT_EQ(frame(), QRectF(100, 400, 400, 400));

    // Still dragging: postponed, polled every 0.05 s; after the release it takes the stored
    // height bounded by the content's, at the manual position.
    h.buttonDown = true;
    sizing().applyContentFit(300);
    EXPECT_EQ(frame().height(), 400);
    // Two turns, to show that a poll which finds the button still down sets up the next one.
    h.queue.advance(0.05);
    h.queue.advance(0.05);
    EXPECT_EQ(frame().height(), 400);
    h.buttonDown = false;
    h.queue.advance(0.05);
    EXPECT_EQ(frame(), QRectF(100, 500, 400, 300));

    // Drags start only from a left press on the overlay itself.
    QWidget elsewhere;
    // Showing the panel anew has to drop the manual position. The flag was true until here, so the
    // last check would also fail if it survived.
    controller->closeOverlay();
    show();
    controller->beginOverlayDrag(&elsewhere, press);
    QMouseEvent right(QEvent::MouseButtonPress, QPointF(10, 10), QPointF(10, 10), Qt::RightButton, Qt::RightButton,
                      Qt::NoModifier);
    controller->beginOverlayDrag(panel->rootView(), right);
    EXPECT_FALSE(sizing().state().hasManualOverlayPosition);
}

TEST_F(OverlaySizingTest, AUserResizeEndsAtLeastAtTheMinimumWithItsTopEdgeFixedAndIsStored)
{
    std::vector<bool> resizing;
    // The connection ends with this object. It is destroyed before the vector and the controller,
    // so no late signal can reach a vector that is gone.
    QObject context;
    QObject::connect(controller.get(), &OverlayWindowPort::liveResizeChanged, &context,
                     [&resizing](bool on) { resizing.push_back(on); });
    sizing().state().lastMinimumContentHeight = 300;
    show();
    sizing().windowWillStartLiveResize();
    EXPECT_TRUE(sizing().state().isLiveResizing);
    // The window manager shrinks it below the content's minimum.
    panel->setMinimumSize(320, 120);
    // Qt holds a widget to its minimum size, which is why that is lowered first. The upper edge is
    // at 442 + 250 = 692.
    h.screens.setFrame(*panel, QRectF(500, 442, 460, 250));
    sizing().windowDidEndLiveResize();
    EXPECT_FALSE(sizing().state().isLiveResizing);
    // Raised to 300 from the same upper edge, 692 - 300 = 392. The correction comes before
    // storing, so the settings get 300 and not 250.
    EXPECT_EQ(frame(), QRectF(500, 392, 460, 300));
    EXPECT_EQ(h.settings->doubleValue(QStringLiteral("overlayWidth.vertical")), 460);
    EXPECT_EQ(h.settings->doubleValue(QStringLiteral("overlayHeight.vertical")), 300);
    EXPECT_EQ(resizing, (std::vector<bool>{true, false}));

    // The stored height is the cap of later fits; a preset re-anchors at a fresh caret.
    sizing().applyContentFit(500);
    EXPECT_EQ(frame().height(), 300);
    h.settings->set(QStringLiteral("overlayHeight.vertical"), 440.0);
    h.anchor = QRectF(700, 300, 0, 18);
    // Cleared so that the 500 reported just before has no say in the height.
    sizing().state().lastContentFitHeight = 0;
    controller->applyOverlayHeight();
    // Below the new caret there are only 300 - 8 = 292 points; above it, 875 - 326 = 549 hold the
    // full 440. The width stays at the 460 the user chose.
    EXPECT_EQ(frame(), QRectF(700, 326, 460, 440));
    EXPECT_EQ(sizing().state().lastResolvedSide, ResolvedSide::above);
}

TEST_F(OverlaySizingTest, AHistorySheetRefitWaitsForTheSheetToEnd)
{
    show();
    auto* sheet = new QDialog(panel);
    sheet->setWindowModality(Qt::WindowModal);
    sheet->show();
    sizing().applyContentFit(350);
    // With the sheet open the request is only noted in the pending flag, which is cleared once the
    // refit has run.
    sizing().refitAfterHistorySheet();
    EXPECT_TRUE(sizing().state().historySheetRefitPending);
    EXPECT_EQ(frame().height(), 600);
    sheet->close();
    EXPECT_EQ(frame().height(), 600) << "on the next turn";
    h.queue.runDue();
    EXPECT_FALSE(sizing().state().historySheetRefitPending);
    EXPECT_EQ(frame().height(), 350);
    // Closing does not delete the dialog, so it is deleted here, before the fixture destroys its
    // parent.
    delete sheet;
}

TEST_F(OverlaySizingTest, LosingTheKeyboardToAnotherApplicationClosesUnlessKeepOpenIsOn)
{
    QWidget settingsWindow;
    settingsWindow.show();
    settingsWindow.activateWindow();
    QApplication::processEvents();
    for (const bool keepOpen : {false, true}) {
        h.keepOpen = keepOpen;
        show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return panel->isActiveWindow(); }, testsupport::kPatienceMs));
        // Lets the settle time after the show run out; a focus loss within it is not acted on at
        // once, and the panel would still be open at the final check.
        h.queue.advance(OverlaySizing::kFocusSettleTime);
        // Focus on another window of ours keeps it open.
        QApplication::setActiveWindow(&settingsWindow);
        QApplication::processEvents();
        sizing().windowDidResignKey();
        h.queue.runDue();
        EXPECT_TRUE(panel->isVisible());
        // Focus gone to another application.
        QApplication::setActiveWindow(nullptr);
        QApplication::processEvents();
        // Qt has no active window when none of the application's own windows has the focus, which
        // is how a switch to another application looks from here.
        ASSERT_FALSE(QApplication::activeWindow());
        sizing().windowDidResignKey();
        EXPECT_TRUE(panel->isVisible()) << "on the next turn";
        h.queue.runDue();
        EXPECT_EQ(panel->isVisible(), keepOpen);
        controller->closeOverlay();
    }
}

TEST_F(OverlaySizingTest, AFocusLossRightAfterAShowIsLookedAtAgainOnceTheFocusSettled)
{
    for (const bool focusArrives : {true, false}) {
        show();
        // The window system still reports the focus change of the showing before.
        QApplication::setActiveWindow(nullptr);
        QApplication::processEvents();
        sizing().windowDidResignKey();
        h.queue.runDue();
        EXPECT_TRUE(panel->isVisible());
        if (focusArrives) {
            panel->activateWindow();
            ASSERT_TRUE(QTest::qWaitFor([&] { return panel->isActiveWindow(); }, testsupport::kPatienceMs));
        }
        // The focus is judged again when the settle time ends: an active panel stays, and without
        // the focus the postponed loss closes it.
        h.queue.advance(OverlaySizing::kFocusSettleTime);
        EXPECT_EQ(panel->isVisible(), focusArrives);
        // In the first round the panel is still open here, and the toggle in show() would then
        // hide it instead of showing it.
        controller->closeOverlay();
    }
}
