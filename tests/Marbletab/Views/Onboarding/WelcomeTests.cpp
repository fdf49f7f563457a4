// The welcome window: what it says for the shortcut, the tray, the accessibility switch and the
// paste setting; its accessibility step; and how it is shown, closed and completed.
#include "Marbletab/Views/Common/WelcomePresentationCoordinator.h"
#include "Marbletab/Views/Onboarding/WelcomeTexts.h"
#include "Marbletab/Views/Onboarding/WelcomeWindowController.h"
#include "WelcomeFixture.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <deque>

namespace {

// Checks the welcome window from the bottom up: the plain text functions, the accessibility
// polling, the view that joins both, and the controller that shows and closes the window. The
// fixture answers a query inside the call, so many expectations can follow directly. A later
// change of the switch is found by polling, every 5 ms here, and needs a wait that runs the event
// loop. This constant is the upper limit of such a wait, which ends as soon as its condition
// holds.
constexpr int kWaitMs = 5000;

} // namespace

TEST(WelcomeTexts, TheCommitStepFollowsAutomaticPasteAndTheSwitch)
{
    struct Case {
        bool autoPaste;
        bool trusted;
        const char* text;
    };
    // All four combinations. With automatic paste off the switch makes no difference, so the last
    // two rows expect the same text.
    const Case cases[] = {
        {true, true, "Press Return to paste. Hold Alt while pressing Return to copy without pasting."},
        {true, false, "Hold Alt while pressing Return to copy, then press Ctrl+V in your app. Automatic paste needs "
                      "Accessibility access."},
        {false, true, "Press Return to copy, then press Ctrl+V in your app. Automatic paste is currently off in "
                      "Keyboard settings."},
        {false, false, "Press Return to copy, then press Ctrl+V in your app. Automatic paste is currently off in "
                       "Keyboard settings."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WelcomeTexts::commitInstruction(c.autoPaste, c.trusted), QString::fromUtf8(c.text));

    EXPECT_EQ(WelcomeTexts::headline("Super+Shift+V", true),
              "Tovan lives in your system tray. Press Super+Shift+V to summon it at your cursor.");
    EXPECT_TRUE(WelcomeTexts::headline("Ctrl+Alt+V", false).contains("Press Ctrl+Alt+V"));
    EXPECT_FALSE(WelcomeTexts::headline("Ctrl+Alt+V", false).contains("tray"));
    EXPECT_TRUE(WelcomeTexts::trayHint("Ctrl+Alt+V", false).contains("Press Ctrl+Alt+V"));
    EXPECT_EQ(WelcomeTexts::openStep("Super+Shift+V"), "Press Super+Shift+V to open Tovan, then select the clip.");
}

TEST(AccessibilityCheck, TurningOnPollsUntilTheSwitchIsOn)
{
    WelcomeFixture f;
    // Each call of dependencies() gives a new set of callbacks over the same fixture, so changing
    // f.trusted later is seen by this check and by the second one below.
    AccessibilityCheck check(f.dependencies().accessibility);
    // The fake query calls back before refresh() returns, so the result can be read without
    // waiting. A refresh that finds the switch off must not start polling by itself.
    check.refresh();
    EXPECT_FALSE(check.isTrusted());
    EXPECT_FALSE(check.isPolling());

    check.turnOn();
    // A second request while polling is passed on too, hence two trust requests, and polling goes
    // on.
    check.turnOn();
    EXPECT_EQ(f.trustRequests, 2);
    EXPECT_TRUE(check.isPolling());
    f.trusted = true;
    // qWaitFor runs the event loop, without which the poll's timer could not fire.
    EXPECT_TRUE(QTest::qWaitFor([&] { return check.isTrusted(); }, kWaitMs));
    EXPECT_FALSE(check.isPolling());

    // Already on: no poll ever starts.
    AccessibilityCheck granted(f.dependencies().accessibility);
    granted.refresh();
    EXPECT_TRUE(granted.isTrusted());
    EXPECT_FALSE(granted.isPolling());
}

TEST(WelcomeView, EveryTextFollowsTheShortcutTheSwitchAndTheSetting)
{
    WelcomeFixture f;
    // With no current shortcut the view has to fall back on the one given to its constructor.
    f.hotkey.reset(); // before the shortcuts exist
    WelcomeView view("Super+Shift+V", [] {}, f.dependencies());
    // A child of a hidden window reports isVisible() as false, so the view is shown before its
    // parts are asked.
    view.show();
    EXPECT_TRUE(view.headline()->text().contains("Press Super+Shift+V"));
    EXPECT_EQ(view.gateTitle()->text(), "Grant Accessibility access");
    EXPECT_TRUE(view.gateButton()->isVisible());
    EXPECT_TRUE(view.accessibilitySwitch()->isVisible());
    EXPECT_TRUE(view.accessibilitySwitch()->text().contains("accessibility switch"));
    EXPECT_EQ(view.commitStep()->text(), WelcomeTexts::commitInstruction(true, false));

    // A new shortcut shows at once.
    f.hotkey = QStringLiteral("Ctrl+Alt+Space");
    // Filled when the view registers its observer. Calling an empty std::function would throw, so
    // the test stops here if the view never registered.
    ASSERT_TRUE(f.hotkeyChanged);
    f.hotkeyChanged();
    EXPECT_TRUE(view.headline()->text().contains("Press Ctrl+Alt+Space"));
    EXPECT_EQ(view.openStep()->text(), WelcomeTexts::openStep("Ctrl+Alt+Space"));

    // The button turns the switch on; the gate turns green once it is.
    QTest::mouseClick(view.gateButton(), Qt::LeftButton);
    EXPECT_EQ(f.trustRequests, 1);
    f.trusted = true;
    EXPECT_TRUE(QTest::qWaitFor([&] { return view.gateTitle()->text() == "Accessibility access granted"; }, kWaitMs));
    EXPECT_FALSE(view.gateButton()->isVisible());
    EXPECT_FALSE(view.accessibilitySwitch()->isVisible());
    EXPECT_EQ(view.commitStep()->text(), WelcomeTexts::commitInstruction(true, true));

    // Automatic paste turned off while the window is open.
    f.settings.set("autoPasteOnEnter", false);
    // No event loop runs between the change of the setting and this line, so the view has to
    // update its text within set().
    EXPECT_EQ(view.commitStep()->text(), WelcomeTexts::commitInstruction(false, true));

    QTest::mouseClick(view.helpButton(), Qt::LeftButton);
    EXPECT_EQ(f.helpRequests, 1);
}

TEST(WelcomeWindowController, ShowsOnceTheSwitchIsKnownAndAnyCloseCompletesTheWelcome)
{
    WelcomeFixture f;
    f.trusted = true;
    std::deque<std::function<void()>> queued;
    // Work the coordinator puts off is kept in the queue until the test drains it, so the moment
    // the session ends is under the test's control.
    WelcomePresentationCoordinator coordinator({[] { return QList<QWidget*>{}; }, [] { return false; },
                                                [&](std::function<void()> work) { queued.push_back(std::move(work)); },
                                                [](QWidget*) {}});
    int activations = 0;
    WelcomeWindowController controller({f.dependencies(), &coordinator, [&](QWidget* window) {
                                            ++activations;
                                            window->show();
                                            window->activateWindow();
                                        }, {}});
    controller.show("Super+Shift+V");
    // This pointer is used again after each close, so the test relies on closing to hide the
    // window and not delete it.
    QWidget* window = controller.window();
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), "Welcome to Tovan");
    EXPECT_EQ(window->objectName(), "com.kestrelworks.Tovan.welcome");
    EXPECT_EQ(window->minimumSize(), window->maximumSize()); // not resizable
    EXPECT_EQ(controller.view()->width(), 460);
    // Granted from the first frame.
    EXPECT_EQ(controller.view()->gateTitle()->text(), "Accessibility access granted");
    EXPECT_TRUE(coordinator.sessionActive());

    // Shown again: the same window, brought forward.
    controller.show("Ctrl+Alt+V");
    EXPECT_EQ(controller.window(), window);
    EXPECT_EQ(activations, 2);

    // The close button completes the welcome and ends the session.
    window->close();
    EXPECT_TRUE(f.settings.boolValue("hasCompletedWelcome"));
    // Work queued by a running entry is drained too. The entry is popped after it returns, and
    // push_back on a deque leaves references to elements valid, so the running function stays
    // intact.
    for (; !queued.empty(); queued.pop_front())
        queued.front()();
    EXPECT_FALSE(coordinator.sessionActive());

    // "Get Started" answers Return and closes the window.
    f.settings.set("hasCompletedWelcome", false);
    controller.show("Super+Shift+V");
    ASSERT_TRUE(window->isVisible());
    EXPECT_TRUE(controller.view()->getStartedButton()->isDefault());
    QTest::keyClick(controller.view()->getStartedButton(), Qt::Key_Return);
    EXPECT_FALSE(window->isVisible());
    // The flag was put back to false before this showing, so true here comes from this close and
    // not from the earlier one.
    EXPECT_TRUE(f.settings.boolValue("hasCompletedWelcome"));

    // Also with the focus on another button.
    controller.show("Super+Shift+V");
    QTest::keyClick(controller.view()->helpButton(), Qt::Key_Enter);
    EXPECT_FALSE(window->isVisible());
    // The key was sent to the help button, so a count of 0 shows that Enter completed the welcome
    // without pressing that button.
    EXPECT_EQ(f.helpRequests, 0);
}
