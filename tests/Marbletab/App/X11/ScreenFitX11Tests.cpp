// The real tovan binary at scale 2 (QT_SCALE_FACTOR=2) on a 1600×1000 screen, which its windows
// see as 800×500: the welcome window, the help window, the overlay and the settings window each
// lie within the screen with the frame the window manager drew around them, and the pointer
// reaches their buttons: "More ways to use Tovan" opens help, "Get Started" completes the
// welcome, and a tab of the settings window's sidebar is chosen by a click.
#include "Platform/Paths.h"
#include "Platform/UserDefaults.h"
#include "DesktopDriver.h"
#include "X11TestSupport.h"
#include "support/TovanProcess.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace desktop;
using namespace x11test;

namespace {

// A slow, shared machine: generous limits, never fixed sleeps.
constexpr int kShortMs = 15000;
// The screen of this test's X server (TOVAN_X11_SCREEN in its CMakeLists.txt), in pixels, and
// the scale tovan is given.
const QRect kScreen(0, 0, 1600, 1000);
constexpr int kScale = 2;

// A window as the desktop shows it: its inside and the frame the window manager drew around it.
std::optional<QRect> outerFrame(quint64 window)
{
    QByteArray info;
    QByteArray extents;
    if (!run({QStringLiteral("xwininfo"), QStringLiteral("-id"), QString::number(window)}, &info) ||
        !run({QStringLiteral("xprop"), QStringLiteral("-id"), QString::number(window), QStringLiteral("_NET_FRAME_EXTENTS")},
             &extents))
        return std::nullopt;
    const auto value = [&](const char* name) {
        const QRegularExpression pattern(QString::fromLatin1(name) + QStringLiteral(":\\s*(-?\\d+)"));
        return pattern.match(QString::fromUtf8(info)).captured(1).toInt();
    };
    const QRect inside(value("Absolute upper-left X"), value("Absolute upper-left Y"), value("Width"), value("Height"));
    // "_NET_FRAME_EXTENTS(CARDINAL) = left, right, top, bottom"; a window without a frame has none.
    const QStringList sides = QString::fromUtf8(extents).section(u'=', 1).split(u',');
    if (sides.size() != 4)
        return inside;
    return inside.adjusted(-sides[0].trimmed().toInt(), -sides[2].trimmed().toInt(), sides[1].trimmed().toInt(),
                           sides[3].trimmed().toInt());
}

::testing::AssertionResult liesOnTheScreen(const QString& title)
{
    std::optional<QRect> frame;
    if (!waitUntil([&] { return activeWindowName().startsWith(title) && (frame = outerFrame(activeWindow())); },
                   kShortMs))
        return ::testing::AssertionFailure() << "\"" << title.toStdString() << "\" never had the keyboard, or no frame; "
                                             << "active: " << activeWindowName().toStdString();
    if (!kScreen.contains(*frame))
        return ::testing::AssertionFailure() << "\"" << title.toStdString() << "\" lies at " << frame->x() << ','
                                             << frame->y() << ' ' << frame->width() << "×" << frame->height()
                                             << ", past the screen's 1600×1000";
    return ::testing::AssertionSuccess();
}

class ScaleTwoOnASmallScreen : public AppOnTheDesktop {
protected:
    void SetUp() override { qputenv("QT_SCALE_FACTOR", QByteArray::number(kScale)); }
    void TearDown() override
    {
        AppOnTheDesktop::TearDown();
        qunsetenv("QT_SCALE_FACTOR");
    }

    // Clicks the control named `name` of the window that has the keyboard, once the tree has it,
    // where it lies on the screen: the tree gives places in the app's own pixels, which the scale
    // makes twice as large on the screen.
    ::testing::AssertionResult click(const QString& name, const QString& role = QStringLiteral("push button"))
    {
        AccessibilityTree tree;
        std::optional<QRect> window;
        std::optional<QRect> control;
        const auto found = [&] {
            window = outerFrame(activeWindow());
            control = tree.find(tovan_->pid(), name, role);
            if (control)
                control = QRect(control->topLeft() * kScale, control->size() * kScale);
            return window && control && window->contains(control->center());
        };
        if (!waitUntil(found, kShortMs))
            return ::testing::AssertionFailure() << "no \"" << name.toStdString() << "\" in the active window "
                                                 << activeWindowName().toStdString();
        if (!kScreen.contains(*control))
            return ::testing::AssertionFailure() << "\"" << name.toStdString() << "\" lies past the screen";
        if (!clickAt(control->center()))
            return ::testing::AssertionFailure() << "the click on \"" << name.toStdString() << "\" did not go";
        return ::testing::AssertionSuccess();
    }
};

} // namespace

TEST_F(ScaleTwoOnASmallScreen, TheWelcomeAndHelpWindowsFitAndTheWelcomesButtonsTakeClicks)
{
    ASSERT_NO_FATAL_FAILURE(freshProfile(false));
    // The desktop's accessibility switch off, so that the welcome window shows its tallest form,
    // with the step that turns it on; tovan still lays its controls out on the tree for the test.
    ASSERT_NO_FATAL_FAILURE(setAccessibilityEnabled(false));
    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_TRUE(tovan_->waitForLog(QStringLiteral("Welcome window shown"))) << log();
    ASSERT_TRUE(liesOnTheScreen(QStringLiteral("Welcome to Tovan")));

    ASSERT_TRUE(click(QStringLiteral("More ways to use Tovan")));
    ASSERT_TRUE(liesOnTheScreen(QStringLiteral("Tovan Help")));
    ASSERT_TRUE(key(QStringLiteral("ctrl+w")));
    ASSERT_TRUE(liesOnTheScreen(QStringLiteral("Welcome to Tovan")));

    ASSERT_TRUE(click(QStringLiteral("Get Started")));
    EXPECT_TRUE(waitUntil([] {
        return platform::UserDefaults(platform::Paths::settingsFile()).boolValue(QStringLiteral("hasCompletedWelcome"));
    })) << log();
    EXPECT_FALSE(shownWindow(tovan_->pid(), QStringLiteral("^Welcome to Tovan$")).has_value());
}

TEST_F(ScaleTwoOnASmallScreen, TheOverlayAndTheSettingsWindowFitAndATabTakesAClick)
{
    ASSERT_NO_FATAL_FAILURE(freshProfile(true));
    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_TRUE(openOverlay(*tovan_));
    ASSERT_TRUE(liesOnTheScreen(QStringLiteral("Tovan")));

    ASSERT_TRUE(key(QStringLiteral("ctrl+comma")));
    ASSERT_TRUE(liesOnTheScreen(QStringLiteral("Settings")));
    ASSERT_TRUE(click(QStringLiteral("About"), QStringLiteral("list item")));
    EXPECT_TRUE(waitUntil([] {
        return platform::UserDefaults(platform::Paths::settingsFile()).string(QStringLiteral("settingsSelectedTab")) ==
               QStringLiteral("about");
    })) << log();
}
