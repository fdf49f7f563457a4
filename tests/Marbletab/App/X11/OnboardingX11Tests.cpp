// The real tovan binary on the private X server with a window manager: a new user's first launch
// meets the welcome window, which has the keyboard and completes on Return or a click on "Get
// Started", but not when the app is told to quit while it is open; Ctrl+Shift+H in the overlay
// opens the help window.
#include "DesktopDriver.h"
#include "Platform/Paths.h"
#include "Platform/UserDefaults.h"
#include "X11TestSupport.h"
#include "support/TovanProcess.h"

#include <QProcess>

#include <gtest/gtest.h>

using namespace desktop;
using namespace x11test;

namespace {

// A slow, shared machine: generous limits, never fixed sleeps.
constexpr int kLaunchMs = 60000;

bool isShown(const QString& title)
{
    return run({"xdotool", "search", "--onlyvisible", "--name", "^" + title + "$"});
}

bool welcomeCompleted()
{
    return platform::UserDefaults(platform::Paths::settingsFile()).boolValue("hasCompletedWelcome");
}

class Onboarding : public testing::Test {
protected:
    void SetUp() override
    {
        desktop::removeStoreAndSettings();
    }
    // A test that reads places from the accessibility tree turns it on; it goes off after any end.
    void TearDown() override { setAccessibilityEnabled(false); }
};

} // namespace

TEST_F(Onboarding, TheFirstLaunchOnAnEmptyStoreShowsTheWelcomeWindowAndReturnCompletesIt)
{
    TovanProcess tovan;
    ASSERT_TRUE(tovan.waitForLog("Launch finished: ready", kLaunchMs)) << tovan.log().toStdString();
    ASSERT_TRUE(tovan.waitForLog("Welcome window shown")) << tovan.log().toStdString();
    ASSERT_TRUE(waitUntil([] { return isShown("Welcome to Tovan"); }));
    ASSERT_TRUE(waitUntil([] { return activeWindowName() == "Welcome to Tovan"; }))
        << activeWindowName().toStdString();
    EXPECT_FALSE(welcomeCompleted());

    ASSERT_TRUE(key("Return")); // "Get Started"
    EXPECT_TRUE(waitUntil([] { return !isShown("Welcome to Tovan"); }));
    EXPECT_TRUE(waitUntil(welcomeCompleted));

    tovan.terminate();
    ASSERT_TRUE(tovan.waitForExit());
    EXPECT_EQ(tovan.exitCode(), 0);
}

TEST_F(Onboarding, AQuitWhileTheWelcomeWindowIsOpenLeavesItForTheNextLaunch)
{
    setAccessibilityEnabled(true);
    qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    {
        TovanProcess tovan;
        ASSERT_TRUE(tovan.waitForLog("Welcome window shown", kLaunchMs)) << tovan.log().toStdString();
        ASSERT_TRUE(waitUntil([] { return activeWindowName() == "Welcome to Tovan"; }))
            << activeWindowName().toStdString();
        // The session ends, or the user quits from a terminal: the window goes with the app.
        tovan.terminate();
        ASSERT_TRUE(tovan.waitForExit()) << tovan.log().toStdString();
        EXPECT_EQ(tovan.exitCode(), 0);
        EXPECT_FALSE(welcomeCompleted()) << "the user never closed the welcome";
    }
    // The next launch greets the user again, and their own click completes it.
    TovanProcess tovan;
    ASSERT_TRUE(tovan.waitForLog("Welcome window shown", kLaunchMs)) << tovan.log().toStdString();
    AccessibilityTree tree;
    std::optional<QRect> button;
    ASSERT_TRUE(waitUntil([&] { return (button = tree.findInActiveWindow(tovan.pid(), "Get Started")).has_value(); }))
        << "no \"Get Started\" in the active window: " << activeWindowName().toStdString();
    ASSERT_TRUE(clickAt(button->center()));
    EXPECT_TRUE(waitUntil([] { return !isShown("Welcome to Tovan"); }));
    EXPECT_TRUE(waitUntil(welcomeCompleted));
    tovan.terminate();
    ASSERT_TRUE(tovan.waitForExit());
}

TEST_F(Onboarding, CtrlShiftHInTheOverlayOpensHelp)
{
    platform::UserDefaults(platform::Paths::settingsFile()).set("hasCompletedWelcome", true);
    TovanProcess tovan;
    ASSERT_TRUE(tovan.waitForLog("Launch finished: ready", kLaunchMs)) << tovan.log().toStdString();
    ASSERT_TRUE(key("super+shift+v"));
    ASSERT_TRUE(tovan.waitForLog("overlay shown:")) << tovan.log().toStdString();
    ASSERT_TRUE(waitUntil([&] { return activeWindowPid() == tovan.pid(); })) << "the overlay has no keyboard";

    ASSERT_TRUE(key("ctrl+shift+h"));
    EXPECT_TRUE(waitUntil([] { return isShown("Tovan Help"); })) << tovan.log().toStdString();
    // The title names Tovan once: the desktop shows it as the window sets it.
    EXPECT_TRUE(waitUntil([] { return activeWindowName() == "Tovan Help"; })) << activeWindowName().toStdString();

    tovan.terminate();
    ASSERT_TRUE(tovan.waitForExit());
    EXPECT_EQ(tovan.exitCode(), 0);
}
