// Demo mode in the real tovan under the private X server, around real copies made by another
// process (xclip): switched on from the settings window's demo tools, the copies made meanwhile
// wait and join the history when demo mode ends or the app quits, and nothing of the demo set is
// ever stored. While it runs, its group cannot be folded away from "Stop Demo Mode".
#include "Marbletab/Models/ClipboardItem.h"
#include "Marbletab/Persistence/ModelContainerProvider.h"
#include "Platform/ObjectStore/ModelContext.h"
#include "Platform/Paths.h"
#include "Platform/UserDefaults.h"
#include "DesktopDriver.h"
#include "X11TestSupport.h"
#include "support/TovanProcess.h"


#include <gtest/gtest.h>

using namespace x11test;

namespace {

// A slow, shared machine: generous limits, never fixed sleeps.
constexpr int kLaunchMs = 60000;
constexpr int kShortMs = 15000;
const QString kSettingsTitle = QStringLiteral("Settings — Tovan");

QStringList storedTexts()
{
    platform::ModelContainer container(ModelContainerProvider::schema(), ModelContainerProvider::storeURL());
    QStringList texts;
    for (const auto& item : container.mainContext().fetch(platform::FetchDescriptor<ClipboardItem>{}))
        texts << item->content();
    texts.sort();
    return texts;
}

class DemoModeInTheRunningApp : public ::testing::Test {
protected:
    void SetUp() override
    {
        desktop::removeStoreAndSettings();
        platform::UserDefaults(platform::Paths::settingsFile()).set(QStringLiteral("enableNotifications"), false);
        // Where a click goes is read from the accessibility tree.
        setAccessibilityEnabled(true);
        qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
        tovan_ = std::make_unique<TovanProcess>();
        ASSERT_TRUE(tovan_->waitForCount(QStringLiteral("Launch finished: ready"), 1, kLaunchMs)) << log();
        copy("real one");
        ASSERT_TRUE(waitUntil([] { return storedTexts().size() == 1; }, kShortMs)) << log();
        copy("real two");
        ASSERT_TRUE(waitUntil([] { return storedTexts().size() == 2; }, kShortMs)) << log();
    }

    void TearDown() override
    {
        tovan_.reset();
        xclip_.reset();
        setAccessibilityEnabled(false);
    }

    std::string log() const { return tovan_ ? tovan_->log().toStdString() : std::string(); }

    void copy(const char* text) { xclip_ = xclipOffer(QByteArray(text), QStringLiteral("UTF8_STRING")); }

    // The overlay by the hot key, then the settings window by Ctrl+,.
    void openSettings()
    {
        const int shown = tovan_->count(QStringLiteral("overlay shown:"));
        ASSERT_TRUE(desktop::key(QStringLiteral("super+shift+v")));
        ASSERT_TRUE(tovan_->waitForCount(QStringLiteral("overlay shown:"), shown + 1)) << log();
        ASSERT_TRUE(waitUntil([&] { return desktop::activeWindowPid() == tovan_->pid(); }, kShortMs));
        ASSERT_TRUE(desktop::key(QStringLiteral("ctrl+comma")));
        ASSERT_TRUE(waitUntil([] { return desktop::activeWindowName() == kSettingsTitle; }, kShortMs))
            << "active: " << desktop::activeWindowName().toStdString() << "\n" << log();
    }

    // Ctrl+F, the query, Return: the hit's control gets the keyboard once its group is built;
    // Space presses it. Asked again while `effect` is not in the log: the group opens lazily, and
    // on a loaded machine the first Space can come before the keyboard has moved.
    void pressBySearch(const QString& query, const QString& effect)
    {
        for (int attempt = 0; attempt < 5; ++attempt) {
            ASSERT_TRUE(desktop::key(QStringLiteral("ctrl+f")));
            ASSERT_TRUE(desktop::typeText(query));
            ASSERT_TRUE(desktop::key(QStringLiteral("Return")));
            ASSERT_TRUE(desktop::key(QStringLiteral("space")));
            if (tovan_->waitForLog(effect, 5000))
                return;
        }
        FAIL() << "no " << effect.toStdString() << "\n" << log();
    }

    // "Showcase" from the demo tools; copies made meanwhile are held back, not stored.
    void enableDemoAndCopy()
    {
        openSettings();
        pressBySearch(QStringLiteral("showcase"), QStringLiteral("demo mode on: showcase, 12 items"));
        ASSERT_FALSE(HasFatalFailure());
        copy("copied during demo one");
        ASSERT_TRUE(tovan_->waitForCount(QStringLiteral("capture held back:"), 1, kShortMs)) << log();
        copy("copied during demo two");
        ASSERT_TRUE(tovan_->waitForCount(QStringLiteral("capture held back:"), 2, kShortMs)) << log();
        EXPECT_EQ(storedTexts(), (QStringList{"real one", "real two"}));
    }

    std::unique_ptr<TovanProcess> tovan_;
    std::unique_ptr<Helper> xclip_;
};

const QStringList everything{"copied during demo one", "copied during demo two", "real one", "real two"};

} // namespace

TEST_F(DemoModeInTheRunningApp, StoppingDemoModeStoresTheCopiesMadeMeanwhileAndNothingOfTheDemo)
{
    enableDemoAndCopy();
    ASSERT_FALSE(HasFatalFailure());
    pressBySearch(QStringLiteral("stop demo"), QStringLiteral("demo mode off: 2 held-back captures stored"));
    ASSERT_FALSE(HasFatalFailure());
    // Each once: what was on the clipboard when demo mode ended is not taken again.
    EXPECT_TRUE(waitUntil([] { return storedTexts() == everything; }, kShortMs))
        << storedTexts().join(u'|').toStdString();
}

TEST_F(DemoModeInTheRunningApp, QuittingInDemoModeStoresTheCopiesMadeMeanwhile)
{
    enableDemoAndCopy();
    ASSERT_FALSE(HasFatalFailure());
    tovan_->terminate();
    ASSERT_TRUE(tovan_->waitForExit(kLaunchMs)) << log();
    EXPECT_EQ(storedTexts(), everything);
    EXPECT_TRUE(tovan_->log().contains(QStringLiteral("demo mode off: 2 held-back captures stored"))) << log();
}

TEST_F(DemoModeInTheRunningApp, ItsGroupStaysOpenWhileItRunsAndItsStopButtonEndsIt)
{
    enableDemoAndCopy();
    ASSERT_FALSE(HasFatalFailure());
    // A click on the group's header, as a user tidying the tab would.
    desktop::AccessibilityTree tree;
    std::optional<QRect> header;
    ASSERT_TRUE(waitUntil([&] { return (header = tree.findInActiveWindow(tovan_->pid(), QString::fromUtf8("Demo & screenshots…"))).has_value(); }, kShortMs));
    ASSERT_TRUE(desktop::clickAt(header->center()));
    // The banner's stop button is still there, and ends demo mode.
    std::optional<QRect> stop;
    ASSERT_TRUE(waitUntil([&] { return (stop = tree.findInActiveWindow(tovan_->pid(), QStringLiteral("Stop Demo Mode"), QStringLiteral("push button"))).has_value(); }, kShortMs))
        << "the stop button was folded away";
    EXPECT_TRUE(tree.findInActiveWindow(tovan_->pid(), QStringLiteral("DEMO MODE ACTIVE")));
    ASSERT_TRUE(desktop::clickAt(stop->center()));
    EXPECT_TRUE(tovan_->waitForLog(QStringLiteral("demo mode off: 2 held-back captures stored"), kShortMs)) << log();
    EXPECT_TRUE(waitUntil([] { return storedTexts() == everything; }, kShortMs)) << storedTexts().join(u'|').toStdString();
}
