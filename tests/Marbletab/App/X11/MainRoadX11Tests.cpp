// What a user does every day, end to end: copy three texts in another application, focus a text
// field there, press the global hot key, find an item in the overlay and paste it with Return;
// paste two rows at once; close with Escape and paste nothing; find a copy made while the overlay
// was closed at the top of the next showing. The real tovan binary and a separate target process,
// on the private X server with a window manager and the accessibility bus; keys come from XTest.
#include "Platform/Paths.h"
#include "Platform/UserDefaults.h"
#include "DesktopDriver.h"
#include "X11TestSupport.h"
#include "support/TovanProcess.h"

#include <QDBusConnection>

#include <gtest/gtest.h>

using namespace desktop;
using namespace x11test;

namespace {

// A slow, shared machine: generous limits, never fixed sleeps.
constexpr int kLaunchMs = 60000;

using Tovan = TovanProcess;

class MainRoad : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDBusConnection::sessionBus().isConnected()) << "the private session bus is missing";
        desktop::removeStoreAndSettings();
        // The target is a one-line field: merged texts are joined on one line. No welcome window
        // takes the keyboard from the target.
        platform::UserDefaults settings(platform::Paths::settingsFile());
        settings.set(QStringLiteral("mergedTextSeparator"), QStringLiteral("commaSpace"));
        settings.set(QStringLiteral("hasCompletedWelcome"), true);
        setAccessibilityEnabled(true);

        tovan_ = std::make_unique<Tovan>();
        ASSERT_TRUE(tovan_->waitForCount(QStringLiteral("Launch finished: ready"), 1, kLaunchMs)) << log();
        // Three copies in another application, each captured before the next.
        int copied = 0;
        for (const char* text : {"alpha first copy", "beta second copy", "gamma third copy"}) {
            xclip_ = xclipOffer(QByteArray(text), QStringLiteral("UTF8_STRING"));
            ++copied;
            ASSERT_TRUE(waitUntil([&] { return historyCount() == copied; })) << "not captured: " << text;
        }

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
        target_ = startTarget(QStringLiteral("MainRoadTarget"), environment);
        ASSERT_FALSE(target_->waitForLine(QStringLiteral("ready")).isEmpty()) << "the target never got the focus";
        ASSERT_TRUE(waitUntil([&] { return activeWindowPid() == target_->pid(); }));
        // The overlay opens by the target's caret; where the caret cannot be found, by the pointer,
        // which in the upper half (wherever an earlier test left it) opens it below.
        ASSERT_TRUE(run({QStringLiteral("xdotool"), QStringLiteral("mousemove"), QStringLiteral("640"), QStringLiteral("200")}));
    }

    void TearDown() override
    {
        target_.reset();
        tovan_.reset();
        xclip_.reset();
        setAccessibilityEnabled(false);
    }

    std::string log() const { return tovan_ ? tovan_->log().toStdString() : std::string(); }

    // The hot key; returns once the overlay is shown with `rows` rows and has the keyboard.
    void open(int rows)
    {
        ASSERT_TRUE(desktop::openOverlay(*tovan_));
        EXPECT_TRUE(tovan_->log().contains(QStringLiteral("overlay shown: rows=%1").arg(rows))) << log();
    }

    // The target's text once it has changed to contain `text`.
    QString waitForTargetText(const QString& text)
    {
        waitUntil([&] { return target_->lastLine(QStringLiteral("text:")).contains(text); });
        return target_->lastLine(QStringLiteral("text:")).mid(5);
    }

    std::unique_ptr<Tovan> tovan_;
    std::unique_ptr<Helper> xclip_;
    std::unique_ptr<Helper> target_;
};

} // namespace

TEST_F(MainRoad, ASearchNarrowsToOneItemAndReturnPastesItIntoTheTarget)
{
    open(3);
    ASSERT_TRUE(run({QStringLiteral("xdotool"), QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"),
                     QStringLiteral("beta")}));
    ASSERT_TRUE(key(QStringLiteral("Return")));
    EXPECT_EQ(waitForTargetText(QStringLiteral("beta")), "beta second copy") << log();
    EXPECT_TRUE(waitUntil([&] { return activeWindowPid() == target_->pid(); })) << "the target has the keyboard";
}

TEST_F(MainRoad, TwoSelectedRowsArePastedTogether)
{
    open(3);
    // The newest row is selected; Shift with the arrow towards the older rows adds the next one
    // (above the caret the list is reversed, the newest row at the bottom).
    const bool reversed = tovan_->log().contains(QStringLiteral("reversed=yes"));
    ASSERT_TRUE(key(reversed ? QStringLiteral("shift+Up") : QStringLiteral("shift+Down")));
    ASSERT_TRUE(key(QStringLiteral("Return")));
    // One paste, the older copy first.
    EXPECT_EQ(waitForTargetText(QStringLiteral("gamma")), "beta second copy, gamma third copy") << log();
}

TEST_F(MainRoad, EscapeClosesTheOverlayAndPastesNothing)
{
    open(3);
    ASSERT_TRUE(key(QStringLiteral("Escape")));
    ASSERT_TRUE(waitUntil([&] { return activeWindowPid() == target_->pid(); })) << log();
    // Nothing may arrive: a paste would follow the close within a fraction of a second.
    EXPECT_FALSE(waitUntil([&] { return !target_->lastLine(QStringLiteral("text:")).isEmpty(); }, 1500))
        << target_->lastLine(QStringLiteral("text:")).toStdString();
}

TEST_F(MainRoad, ACopyMadeWhileTheOverlayIsClosedIsTheNewestRowAtTheNextHotKey)
{
    open(3);
    ASSERT_TRUE(key(QStringLiteral("Escape")));
    ASSERT_TRUE(waitUntil([&] { return activeWindowPid() == target_->pid(); })) << log();
    // The closed overlay's list takes the copy in as a row of its own at the next showing.
    xclip_ = xclipOffer(QByteArray("delta copied while closed"), QStringLiteral("UTF8_STRING"));
    ASSERT_TRUE(waitUntil([&] { return historyCount() == 4; })) << log();
    open(4);
    ASSERT_TRUE(key(QStringLiteral("Return")));
    EXPECT_EQ(waitForTargetText(QStringLiteral("delta")), "delta copied while closed") << log();
}
