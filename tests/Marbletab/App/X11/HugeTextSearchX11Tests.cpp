// A text too long for the search index, copied in another program (xclip) beside a few ordinary
// ones and searched for in the real tovan binary's overlay, a key at a time: the text is listed
// once its answer comes from the store's reading thread (its row pasted into another process).
// That no keystroke reads the text on the main thread is the view model's own test; here the
// whole road runs in the real binary.
#include "Platform/Paths.h"
#include "Platform/UserDefaults.h"
#include "DesktopDriver.h"
#include "X11TestSupport.h"
#include "support/TovanProcess.h"

#include <QDBusConnection>
#include <QElapsedTimer>

#include <gtest/gtest.h>

using namespace desktop;
using namespace x11test;

namespace {

constexpr int kLaunchMs = 60000;
// Longer than the index takes (4 M characters), short enough to capture quickly in this build.
constexpr qsizetype kHugeLength = 6'000'000;

QString hugeText(const QString& word)
{
    const QString line = QStringLiteral("Ledger export, account 4411, quarterly balance carried forward, row ");
    QString text;
    text.reserve(kHugeLength + line.size() + 64);
    for (int number = 0; text.size() < kHugeLength; ++number)
        text += line + QString::number(number) + u'\n';
    return text + QStringLiteral("Signed off by ") + word + QStringLiteral(" at the close.\n");
}

} // namespace

TEST(HugeTextSearch, AWordNearTheEndOfAHugeTextIsFoundOffTheMainThread)
{
    ASSERT_TRUE(QDBusConnection::sessionBus().isConnected()) << "the private session bus is missing";
    desktop::removeStoreAndSettings();
    platform::UserDefaults(platform::Paths::settingsFile()).set(QStringLiteral("hasCompletedWelcome"), true);
    setAccessibilityEnabled(true);
    TovanProcess tovan;
    ASSERT_TRUE(tovan.waitForCount(QStringLiteral("Launch finished: ready"), 1, kLaunchMs)) << tovan.log().toStdString();

    const QString word = QStringLiteral("Zanzibarquill");
    const QString huge = hugeText(word);
    std::unique_ptr<Helper> owner = xclipOffer(huge.toUtf8(), QStringLiteral("UTF8_STRING"));
    ASSERT_TRUE(waitUntil([] { return historyCount() == 1; }, 120'000)) << tovan.log().toStdString();
    ASSERT_TRUE(copyIntoHistory({"zebra crossing notes", "the quarterly figures", "lunch at noon"}, owner));

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    const std::unique_ptr<Helper> target = startTarget(QStringLiteral("HugeTextTarget"), environment);
    ASSERT_FALSE(target->waitForLine(QStringLiteral("ready")).isEmpty()) << "the target never got the focus";
    ASSERT_TRUE(waitUntil([&] { return activeWindowPid() == target->pid(); }));
    ASSERT_TRUE(moveTo(QPoint(640, 200)));
    ASSERT_TRUE(openOverlay(tovan));

    const qsizetype typingFrom = tovan.log().size();
    ASSERT_TRUE(run({QStringLiteral("xdotool"), QStringLiteral("type"), QStringLiteral("--delay"),
                     QStringLiteral("150"), word}));
    // Only the huge text holds the word: the first row's quick paste brings it into the target
    // once its answer has come, and does nothing before. The field keeps the text's head.
    QElapsedTimer sincePress;
    const bool pasted = waitUntil([&] {
        if (target->lastLine(QStringLiteral("text:")).startsWith(QStringLiteral("text:Ledger export")))
            return true;
        if (!sincePress.isValid() || sincePress.hasExpired(500)) {
            if (activeWindowPid() == tovan.pid())
                key(QStringLiteral("ctrl+1"));
            sincePress.start();
        }
        return false;
    });
    EXPECT_TRUE(pasted) << "the huge text is not listed\n" << tovan.log().mid(typingFrom).toStdString();
    setAccessibilityEnabled(false);
}
