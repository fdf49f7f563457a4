// Demo mode and a locked store in the real tovan under the private X server, around real copies
// made by another process (xclip): demo mode switched on from the settings window's demo tools
// stores the copies made meanwhile as they come and lists them when it ends, and nothing of the
// demo set is ever stored; copies made while another program holds the store are all stored once
// it lets go; neither loses a copy to a kill. While demo mode runs, its group cannot be folded away
// from "Stop Demo Mode".
#include "Marbletab/Models/ClipboardItem.h"
#include "Marbletab/Persistence/ModelContainerProvider.h"
#include "Platform/ObjectStore/ModelContext.h"
#include "Platform/Paths.h"
#include "Platform/UserDefaults.h"
#include "DesktopDriver.h"
#include "X11TestSupport.h"
#include "support/StoreLockHolder.h"
#include "support/TovanProcess.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

using namespace x11test;

namespace {

// A slow, shared machine: generous limits, never fixed sleeps.
constexpr int kLaunchMs = 60000;
constexpr int kShortMs = 15000;
const QString kSettingsTitle = QStringLiteral("Settings — Tovan");

// The stored history's texts, oldest copy first.
QStringList storedInCopyOrder()
{
    platform::ModelContainer container(ModelContainerProvider::schema(), ModelContainerProvider::storeURL());
    QStringList texts;
    for (const auto& item :
         container.mainContext().fetch(platform::FetchDescriptor<ClipboardItem>{.sortBy = {{ClipboardItem::Fields::timestamp}}}))
        texts << item->content();
    return texts;
}

QStringList storedTexts()
{
    QStringList texts = storedInCopyOrder();
    texts.sort();
    return texts;
}

class DemoModeInTheRunningApp : public desktop::AppOnTheDesktop {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(freshProfile());
        platform::UserDefaults(platform::Paths::settingsFile()).set(QStringLiteral("enableNotifications"), false);
        ASSERT_NO_FATAL_FAILURE(launch());
        copy("real one");
        ASSERT_TRUE(waitUntil([] { return storedTexts().size() == 1; }, kShortMs)) << log();
        copy("real two");
        ASSERT_TRUE(waitUntil([] { return storedTexts().size() == 2; }, kShortMs)) << log();
    }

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

    // "Showcase" from the demo tools; copies made meanwhile are stored at once, listed later.
    void enableDemoAndCopy()
    {
        openSettings();
        pressBySearch(QStringLiteral("showcase"), QStringLiteral("demo mode on: showcase, 12 items"));
        ASSERT_FALSE(HasFatalFailure());
        const int held = tovan_->count(kHeldBack);
        copy("copied during demo one");
        ASSERT_TRUE(tovan_->waitForCount(kHeldBack, held + 1, kShortMs)) << log();
        copy("copied during demo two");
        ASSERT_TRUE(tovan_->waitForCount(kHeldBack, held + 2, kShortMs)) << log();
        EXPECT_TRUE(waitUntil([] { return storedTexts().contains(QStringLiteral("copied during demo two")); }, kShortMs))
            << storedTexts().join(u'|').toStdString();
    }

    const QString kHeldBack = QStringLiteral("capture stored, listed when demo mode ends:");
};

const QStringList everything{"copied during demo one", "copied during demo two", "real one", "real two"};

} // namespace

TEST_F(DemoModeInTheRunningApp, StoppingDemoModeStoresTheCopiesMadeMeanwhileAndNothingOfTheDemo)
{
    enableDemoAndCopy();
    ASSERT_FALSE(HasFatalFailure());
    pressBySearch(QStringLiteral("stop demo"), QStringLiteral("demo mode off: 2 held-back captures listed"));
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
    EXPECT_TRUE(tovan_->log().contains(QStringLiteral("demo mode off: 2 held-back captures listed"))) << log();
}

// Another program holds the store for a second, then for six, while copies keep coming (its
// first second also stops the search index's merge, due right after the last save); then demo
// mode. A kill loses none of the copies, and the next start finds them all.
TEST_F(DemoModeInTheRunningApp, CopiesMadeWhileTheStoreIsLockedAndInDemoModeSurviveAKill)
{
    QStringList expected{"real one", "real two"};
    const QString storePath = ModelContainerProvider::storeURL();
    int copied = 0;
    for (const int lockMs : {1000, 6000}) {
        testsupport::StoreLockHolder other(storePath, lockMs > 1000 ? QStringLiteral("BEGIN EXCLUSIVE")
                                                                    : QStringLiteral("BEGIN IMMEDIATE"));
        ASSERT_TRUE(other.isLocked());
        QElapsedTimer held;
        held.start();
        // A copy about every 0.8 s for as long as the lock is held.
        do {
            const QByteArray text = "copied while locked " + QByteArray::number(++copied);
            copy(text.constData());
            expected << QString::fromLatin1(text);
            testsupport::letTimePass(800);
        } while (held.elapsed() < lockMs);
        ASSERT_TRUE(tovan_->log().contains(QStringLiteral("The store is locked by another program"))) << log();
        ASSERT_TRUE(other.release());
        // Saved again by itself once the lock is gone, in the order they were made.
        EXPECT_TRUE(waitUntil([&] { return storedInCopyOrder() == expected; }, kShortMs))
            << storedInCopyOrder().join(u'|').toStdString() << "\n" << log();
    }

    enableDemoAndCopy();
    ASSERT_FALSE(HasFatalFailure());
    expected << "copied during demo one" << "copied during demo two";

    ::kill(pid_t(tovan_->pid()), SIGKILL);
    ASSERT_TRUE(tovan_->waitForExit(kLaunchMs));
    EXPECT_EQ(storedInCopyOrder(), expected);

    ASSERT_NO_FATAL_FAILURE(launch());
    EXPECT_EQ(storedInCopyOrder(), expected);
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
    EXPECT_TRUE(tovan_->waitForLog(QStringLiteral("demo mode off: 2 held-back captures listed"), kShortMs)) << log();
    EXPECT_TRUE(waitUntil([] { return storedTexts() == everything; }, kShortMs)) << storedTexts().join(u'|').toStdString();
}
