#include "Marbletab/OverlayWindow/EventMonitor.h"
#include "Marbletab/OverlayWindow/KeyableHUDPanel.h"
#include "Marbletab/OverlayWindow/OverlayPanel.h"
#include "Marbletab/OverlayWindow/OverlayWindowController.h"
#include "Marbletab/Themes/ThemeManager.h"
#include "OverlayWindowTestSupport.h"
#include "support/WaitUntil.h"

#include <QApplication>
#include <QDialog>
#include <QMouseEvent>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

using namespace overlaytest;
using Outcome = AutoPasteService::Outcome;

namespace {

class OverlayWindow : public ::testing::Test {
protected:
    void SetUp() override { build(); }
    void TearDown() override { ThemeManager::shared().setSelected(Theme::system()); }

    void build()
    {
        controller.reset();
        controller = std::make_unique<OverlayWindowController>(h.environment(), h.dependencies());
        controller->setupOverlayPanel();
        panel = controller->overlayPanel();
    }
    QRectF frame() const { return h.screens.frame(*panel); }
    void show()
    {
        if (!panel->isVisible())
            controller->toggleOverlay();
        ASSERT_TRUE(panel->isVisible());
    }

    Harness h;
    std::unique_ptr<OverlayWindowController> controller;
    OverlayPanel* panel = nullptr;
};

struct DidShowRecorder {
    explicit DidShowRecorder(OverlayWindowPort& window)
    {
        QObject::connect(&window, &OverlayWindowPort::overlayDidShow, &context,
                         [this](const OverlayShowing& showing) { shows.push_back(showing); });
    }
    QObject context;
    std::vector<OverlayShowing> shows;
};

} // namespace

TEST_F(OverlayWindow, IsBuiltHiddenWithTheStoredSizeAndItsWindowSettings)
{
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(frame(), QRectF(0, 0, 400, 600));
    EXPECT_EQ(panel->objectName(), "com.marbletab.overlay");
    EXPECT_EQ(panel->level(), FloatingPanel::kFloatingLevel);
    EXPECT_EQ(panel->minimumSize(), QSize(320, 120));
    EXPECT_TRUE(panel->windowFlags() & Qt::Tool);
    EXPECT_TRUE(panel->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(panel->windowFlags() & Qt::WindowStaysOnTopHint);
    ASSERT_TRUE(controller->rootView());

    // Stored sizes below the floors are raised to them.
    h.settings->set(QStringLiteral("overlayWidth.vertical"), 200.0);
    h.settings->set(QStringLiteral("overlayHeight.vertical"), 50.0);
    build();
    EXPECT_EQ(frame().size(), QSizeF(320, 120));
}

TEST_F(OverlayWindow, ShowOpensASessionOverTheFrontmostAppPlacesByTheCaretAndAnnouncesIt)
{
    DidShowRecorder didShow(*controller);
    h.frontmost = app(42, QStringLiteral("Editor"));
    controller->toggleOverlay();
    ASSERT_TRUE(panel->isVisible());
    EXPECT_EQ(frame(), QRectF(500, 92, 400, 600));
    EXPECT_EQ(controller->pasteTargetApp()->pid, 42);
    EXPECT_EQ(controller->sizing().state().lastAnchorRect, h.anchor);
    EXPECT_EQ(h.chromeRefreshes, 1);
    ASSERT_EQ(didShow.shows.size(), 1u);
    EXPECT_FALSE(didShow.shows[0].reversed);
    EXPECT_EQ(didShow.shows[0].frontmostApp, QStringLiteral("Editor"));
    EXPECT_FALSE(didShow.shows[0].frontmostIcon.has_value());

    // The toggle closes it and ends the session: its requests go stale.
    const auto request = controller->overlayPasteSession().beginRequest();
    controller->toggleOverlay();
    EXPECT_FALSE(panel->isVisible());
    EXPECT_FALSE(controller->overlayPasteSession().isCurrent(*request));
    EXPECT_FALSE(controller->pasteTargetApp().has_value());

    // Opened over this program itself: no target; placed above when there is more room there,
    // shortened to that room rather than over the caret's line.
    h.frontmost = app(1, QStringLiteral("Tovan"));
    h.anchor = QRectF(500, 300, 0, 18);
    controller->toggleOverlay();
    EXPECT_FALSE(controller->pasteTargetApp().has_value());
    EXPECT_EQ(frame(), QRectF(500, 326, 400, 549));
    ASSERT_EQ(didShow.shows.size(), 2u);
    EXPECT_TRUE(didShow.shows[1].reversed);
    EXPECT_FALSE(didShow.shows[1].frontmostApp.has_value());
}

TEST_F(OverlayWindow, ACaretThatAnswersLateMovesTheOverlayOnlyBeforeItsFirstPaint)
{
    // No caret within the budget: shown at the mouse.
    h.anchor = QRectF(900, 750, 0, 0);
    controller->toggleOverlay();
    ASSERT_TRUE(panel->isVisible());
    ASSERT_TRUE(h.lateCaret);
    const QRectF atMouse = frame();
    ASSERT_FALSE(panel->windowHandle()->isExposed());

    // The caret answers before the first paint: the overlay opens next to it instead.
    h.lateCaret(QRectF(500, 700, 0, 18));
    EXPECT_EQ(frame(), QRectF(500, 92, 400, 600));
    EXPECT_EQ(controller->sizing().state().lastAnchorRect, QRectF(500, 700, 0, 18));

    // Once painted, it stays where the user saw it.
    ASSERT_TRUE(testsupport::waitUntil([&] { return panel->windowHandle()->isExposed(); }));
    h.lateCaret(QRectF(300, 700, 0, 18));
    EXPECT_EQ(frame().topLeft(), QPointF(500, 92));

    // The answer to an earlier showing does not move the next one.
    const auto earlier = h.lateCaret;
    controller->toggleOverlay();
    controller->toggleOverlay();
    ASSERT_TRUE(panel->isVisible());
    earlier(QRectF(300, 700, 0, 18));
    EXPECT_EQ(frame(), atMouse);
}

TEST_F(OverlayWindow, ShowBoundsTheHeightByTheScreenUnderTheAnchor)
{
    const struct {
        int visibleHeight;
        double minimumContent;
        double panelHeight;
        int minH;
        int maxH;
        double shownHeight;
    } cases[] = {
        {500, 600, 600, 484, 484, 484},
        // No taller than the room below the caret, 772 of the 784.
        {800, 120, 900, 120, 784, 772},
        {875, 200, 600, 200, 859, 600},
    };
    for (const auto& c : cases) {
        h.screens = ScreenSpace({{QRect(0, 0, 1440, c.visibleHeight + 25), QRect(0, 25, 1440, c.visibleHeight)}}, 0, 0);
        h.settings->set(QStringLiteral("overlayHeight.vertical"), c.panelHeight);
        build();
        controller->sizing().state().lastMinimumContentHeight = c.minimumContent;
        h.anchor = QRectF(500, c.visibleHeight - 20, 0, 18);
        controller->toggleOverlay();
        EXPECT_EQ(panel->minimumHeight(), c.minH) << c.visibleHeight;
        EXPECT_EQ(panel->maximumHeight(), c.maxH) << c.visibleHeight;
        EXPECT_EQ(frame().height(), c.shownHeight) << c.visibleHeight;
        controller->closeOverlay();
    }
}

TEST_F(OverlayWindow, ASheetPinsTheOverlayOpen)
{
    show();
    const auto request = controller->overlayPasteSession().beginRequest();
    QDialog sheet(panel);
    sheet.setWindowModality(Qt::WindowModal);
    sheet.show();
    controller->closeOverlay();
    controller->toggleOverlay();
    controller->activeSpaceDidChange();
    EXPECT_TRUE(panel->isVisible());
    EXPECT_TRUE(controller->overlayPasteSession().isCurrent(*request));
    sheet.close();
    controller->closeOverlay();
    EXPECT_FALSE(panel->isVisible());
}

TEST_F(OverlayWindow, EveryShowReanchorsAndFloatsAgain)
{
    show();
    controller->sizing().state().hasManualOverlayPosition = true;
    h.screens.setFrame(*panel, QRectF(10, 10, 400, 600));
    controller->closeOverlay();
    // A preview lowers the overlay; the next show never leaves it there.
    panel->setLevel(FloatingPanel::kNormalLevel);
    controller->toggleOverlay();
    EXPECT_FALSE(controller->sizing().state().hasManualOverlayPosition);
    EXPECT_EQ(frame().topLeft(), QPointF(500, 92));
    EXPECT_EQ(panel->level(), FloatingPanel::kFloatingLevel);
}

TEST_F(OverlayWindow, DesktopSwitchesAndOutsideClicksCloseUnlessKeepOpenIsOn)
{
    EventMonitor monitor({1, 3}, [this] { controller->handleOutsideClick(); });
    for (const bool keepOpen : {false, true}) {
        h.keepOpen = keepOpen;
        show();
        controller->activeSpaceDidChange();
        EXPECT_EQ(panel->isVisible(), keepOpen);
        show();
        monitor.handlePress(2, false); // the middle button is not watched
        monitor.handlePress(1, true);  // a click on a window of ours
        EXPECT_TRUE(panel->isVisible());
        monitor.handlePress(3, false);
        EXPECT_EQ(panel->isVisible(), keepOpen);
    }
}

TEST_F(OverlayWindow, AFocusLossRightAfterAWindowAboveItClosedIsTheWindowManagersAndKeepsItUp)
{
    show();
    h.queue.advance(OverlaySizing::kFocusSettleTime);
    // A window opened from the overlay closes and the overlay takes the keyboard back; a moment
    // later the window manager hands it on to the application behind.
    QWidget groups;
    groups.show();
    groups.activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return groups.isActiveWindow(); }, testsupport::kPatienceMs));
    groups.hide();
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->isActiveWindow(); }, testsupport::kPatienceMs));
    QApplication::setActiveWindow(nullptr);
    QApplication::processEvents();
    ASSERT_FALSE(QApplication::activeWindow());
    Q_EMIT panel->keyStatusChanged(false);
    h.queue.advance(OverlaySizing::kFocusSettleTime);
    EXPECT_TRUE(panel->isVisible());

    // The user clicking into another application is another matter.
    controller->handleOutsideClick();
    EXPECT_FALSE(panel->isVisible());
}

TEST_F(OverlayWindow, ADesktopPressThatOneOfOurWindowsReceivedIsNeverAnOutsideClick)
{
    // The desktop's copy of a click on a dialog's Done can be read after the dialog has closed,
    // when nothing of ours is under the pointer any more: the press's time tells it was ours.
    int outsideClicks = 0;
    EventMonitor monitor({1}, [&] { ++outsideClicks; });
    QWidget dialog;
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), QPointF(5, 5), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    press.setTimestamp(424242);
    QApplication::sendEvent(dialog.windowHandle(), &press);
    dialog.hide();

    // The server can stamp the desktop's copy a millisecond apart from the window's.
    for (const quint32 time : {424242u, 424241u, 424243u})
        monitor.handleDesktopPress(1, time);
    EXPECT_EQ(outsideClicks, 0);
    monitor.handleDesktopPress(1, 424250);
    EXPECT_EQ(outsideClicks, 1);
}

TEST_F(OverlayWindow, CopyOnlyCommitsAnswerAtOnce)
{
    for (const bool keepOpen : {false, true}) {
        h.keepOpen = keepOpen;
        show();
        std::optional<Outcome> outcome;
        controller->performOverlayPaste(false, [&](Outcome o) { outcome = o; });
        EXPECT_EQ(outcome, Outcome::copied());
        EXPECT_EQ(panel->isVisible(), keepOpen);
        EXPECT_TRUE(h.pasteTargets.empty());
    }
    // Without an open session nothing is pasted, and the answer says why the item was only copied
    // (an overlay back on screen without its session knows no target).
    controller->closeOverlay();
    std::optional<Outcome> outcome;
    controller->performOverlayPaste(true, [&](Outcome o) { outcome = o; });
    EXPECT_EQ(outcome, Outcome::refused(AutoPasteService::Refusal::noFrontmostApp));
    h.queue.runDue();
    EXPECT_TRUE(h.pasteTargets.empty());
}

TEST_F(OverlayWindow, APasteHidesTheOverlayAndPastesIntoTheTargetOnTheNextTurnWhileCurrent)
{
    h.frontmost = app(42, QStringLiteral("Editor"));
    show();
    std::vector<Outcome> outcomes;
    const auto record = [&](Outcome o) { outcomes.push_back(o); };
    controller->performOverlayPaste(true, record);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_TRUE(h.pasteTargets.empty()) << "not before the next turn";
    h.queue.runDue();
    ASSERT_EQ(h.pasteTargets.size(), 1u);
    EXPECT_EQ(h.pasteTargets[0]->pid, 42);
    h.pasteCompletions[0](Outcome::posted());
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0], Outcome::posted());

    // Two commits in a row: only the newer one pastes.
    outcomes.clear();
    controller->performOverlayPaste(true, record);
    controller->performOverlayPaste(true, record);
    h.queue.runDue();
    EXPECT_EQ(h.pasteTargets.size(), 2u);
    EXPECT_EQ(outcomes, std::vector<Outcome>{Outcome::cancelled()});

    // Closed, or shown again, before the deferred step: cancelled, nothing pasted.
    for (const bool reopen : {false, true}) {
        show();
        outcomes.clear();
        controller->performOverlayPaste(true, record);
        controller->closeOverlay();
        if (reopen)
            controller->toggleOverlay();
        h.queue.runDue();
        EXPECT_EQ(h.pasteTargets.size(), 2u);
        EXPECT_EQ(outcomes, std::vector<Outcome>{Outcome::cancelled()});
    }

    // An outcome that arrives after the request went stale is reported as cancelled.
    outcomes.clear();
    controller->performOverlayPaste(true, record);
    h.queue.runDue();
    controller->closeOverlay();
    h.pasteCompletions.back()(Outcome::posted());
    EXPECT_EQ(outcomes, std::vector<Outcome>{Outcome::cancelled()});
}

TEST_F(OverlayWindow, WithKeepOpenTheOverlayComesBackAQuarterSecondAfterAPaste)
{
    h.keepOpen = true;
    DidShowRecorder didShow(*controller);
    show();
    const QRectF shownAt = frame();
    controller->performOverlayPaste(true, [](Outcome) {});
    EXPECT_FALSE(panel->isVisible());
    h.queue.runDue();
    EXPECT_DOUBLE_EQ(h.queue.lastDelay(), 0.25);
    h.queue.advance(0.24);
    EXPECT_FALSE(panel->isVisible());
    h.queue.advance(0.01);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(frame(), shownAt);
    EXPECT_EQ(didShow.shows.size(), 1u) << "no new did-show";

    // Closed meanwhile: it stays closed.
    controller->performOverlayPaste(true, [](Outcome) {});
    h.queue.runDue();
    controller->closeOverlay();
    h.queue.advance(0.3);
    EXPECT_FALSE(panel->isVisible());

    // Already hidden when the commit arrives: no re-show is scheduled.
    show();
    controller->performOverlayPaste(false, [](Outcome) {});
    panel->orderOut();
    controller->performOverlayPaste(true, [](Outcome) {});
    h.queue.runDue();
    EXPECT_EQ(h.queue.pending(), 0u);
}

TEST_F(OverlayWindow, TheContentsFitSetsTheHeightAndItsMinimum)
{
    controller->fitContentHeight({300, 200});
    EXPECT_EQ(controller->sizing().state().lastContentFitHeight, 300);
    EXPECT_EQ(controller->sizing().state().lastMinimumContentHeight, 200);
    EXPECT_EQ(frame().height(), 300);
    controller->fitContentHeight({250, 180});
    EXPECT_EQ(controller->sizing().state().lastMinimumContentHeight, 180);
    EXPECT_EQ(frame().height(), 250);
}

TEST_F(OverlayWindow, ChromeFollowsKeepOpenTheThemeAndTheCompositor)
{
    const Theme& vapor = Theme::vapor();
    controller->showPasteQueueHUD();
    KeyableHUDPanel* queuePanel = controller->pasteQueuePanel().panel();
    ASSERT_TRUE(queuePanel);

    h.keepOpen = true;
    controller->keepOpenDidChange();
    QColor tint = ThemeManager::shared().selected().accent.resolved();
    tint.setAlphaF(0.3f);
    EXPECT_EQ(panel->borderColor(), tint);
    EXPECT_EQ(queuePanel->borderColor(), ThemeManager::shared().selected().hairline.resolved());

    // A glass theme brings the glass on the next turn; without a compositor it goes away.
    EXPECT_FALSE(panel->hasGlass());
    ThemeManager::shared().setSelected(vapor);
    EXPECT_FALSE(panel->hasGlass());
    h.queue.runDue();
    EXPECT_TRUE(panel->hasGlass());
    EXPECT_EQ(queuePanel->borderColor(), vapor.hairline.resolved());
    EXPECT_EQ(queuePanel->opaqueFill(), vapor.solidSurface.resolved()) << "the queue card follows the theme";
    h.reduceTransparency = true;
    controller->reduceTransparencyDidChange();
    EXPECT_FALSE(panel->hasGlass());
    h.reduceTransparency = false;
    controller->reduceTransparencyDidChange();
    EXPECT_TRUE(panel->hasGlass());
    ThemeManager::shared().setSelected(Theme::slate());
    h.queue.runDue();
    EXPECT_FALSE(panel->hasGlass());
}
