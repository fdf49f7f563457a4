// The paste goes to the window the overlay was opened over, also when that window's application
// has another window (two file-manager windows on two folders): the real tovan binary and a
// target process with two top-level windows, the newer one below the older. The user clicks into
// the older window's field, opens the overlay with the hot key and presses Return.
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

class PasteTargetWindow : public AppOnTheDesktop {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(freshProfile());
        ASSERT_NO_FATAL_FAILURE(launch());
        ASSERT_TRUE(copyIntoHistory({"pasted into the window the overlay opened over"}, xclip_));

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
        target_ = std::make_unique<Helper>(QStringLiteral(TOVAN_TEST_TARGET),
                                           QStringList{QStringLiteral("--class"), QStringLiteral("TwoWindows"),
                                                       QStringLiteral("--title"), QStringLiteral("First folder"),
                                                       QStringLiteral("--second"), QStringLiteral("Second folder")},
                                           environment);
        ASSERT_FALSE(target_->waitForLine(QStringLiteral("ready")).isEmpty()) << "the target's windows never showed";
    }
};

} // namespace

TEST_F(PasteTargetWindow, ReturnPastesIntoTheOlderWindowTheUserClickedIntoNotTheNewerOne)
{
    // A click into the older window's field, as the user starts typing there.
    AccessibilityTree tree;
    std::optional<QRect> field;
    ASSERT_TRUE(waitUntil([&] { return (field = tree.find(target_->pid(), QStringLiteral("target field"))).has_value(); }))
        << "the target's field is not on the accessibility bus";
    ASSERT_TRUE(clickAt(field->center()));
    ASSERT_TRUE(windowHasKeyboard(QStringLiteral("First folder")));
    // The pointer away from both windows, so the overlay opens by the caret or in free space.
    ASSERT_TRUE(moveTo(QPoint(900, 150)));

    ASSERT_TRUE(openOverlay(*tovan_));
    ASSERT_TRUE(key(QStringLiteral("Return")));
    const QString expected = QStringLiteral("pasted into the window the overlay opened over");
    EXPECT_TRUE(waitUntil([&] { return target_->lastLine(QStringLiteral("text:")) == QStringLiteral("text:") + expected; }))
        << "first: " << target_->lastLine(QStringLiteral("text:")).toStdString()
        << "\nsecond: " << target_->lastLine(QStringLiteral("second:")).toStdString() << "\n" << log();
    EXPECT_TRUE(windowHasKeyboard(QStringLiteral("First folder")));
    // Nothing reaches the other window, then or a moment later.
    letTimePass(500);
    EXPECT_TRUE(target_->lastLine(QStringLiteral("second:")).isEmpty())
        << target_->lastLine(QStringLiteral("second:")).toStdString();
}
