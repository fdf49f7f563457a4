// Quitting: the guards, the save before quitting with Retry and Cancel Quit, SIGTERM, the way
// out and reopening.
#include "AppTestSupport.h"
#include "TempAppStore.h"

#include "Platform/ObjectStore/ModelContext.h"
#include "support/StoreFileAlone.h"

#include <gtest/gtest.h>

using namespace apptest;
using Reply = AppDelegate::TerminateReply;

namespace {

// A launched delegate over a real store whose next `failingWrites` saves fail, holding one
// history item that a failed save kept in memory.
struct PendingWork {
    // Declared before the delegate because members are destroyed in reverse order: the delegate
    // made from this shell goes first, while the shell still exists.
    Shell shell;
    std::unique_ptr<AppDelegate> delegate;
    std::shared_ptr<ClipboardItem> item = makeItem(QStringLiteral("copied before quitting"));

    // The count includes the save made in this constructor, so a test passes one more than the
    // failures it wants the quit to meet: 1 lets the quit's first try succeed, 2 makes that try
    // fail. With 0 the expectations below would not hold.
    explicit PendingWork(int failingWrites)
    {
        shell.openStore({.failNextWrites = failingWrites});
        delegate = shell.makeDelegate();
        delegate->applicationDidFinishLaunching();
        platform::ModelContext& context = shell.container->mainContext();
        context.insert(item);
        EXPECT_ANY_THROW(shell.recovery.saveOrThrow(context));
        EXPECT_TRUE(shell.recovery.isFailing(context));
    }

    // Counts rows that were saved, not items merely waiting in the context, so it reads 0 after
    // the failed save although the item has been inserted.
    size_t savedItems() { return savedRows<ClipboardItem>(shell.container->mainContext()).size(); }
    // The items the store's writer thread has put into the store file itself: on disk, not only
    // in the log that saves commit to.
    QList<QString> itemsInStoreFileAlone()
    {
        return testsupport::columnInStoreFileAlone(shell.container->path(), shell.dir.filePath(QStringLiteral("alone.store")),
                                                   "ClipboardItem", "content");
    }
};

} // namespace

TEST(Quit, IsRefusedSilentlyWhileTheStoreOpens)
{
    Shell shell;
    auto delegate = shell.makeDelegate();
    // Set after the delegate is made, so the guard has to look at the state when the quit is
    // requested, not when the delegate was built.
    shell.storeOpening = true;
    EXPECT_FALSE(delegate->requestTermination());
    EXPECT_EQ(shell.quitDisabledAlertsShown, 0);
    EXPECT_EQ(shell.saveAlertsShown, 0);
    EXPECT_EQ(shell.quits, 0);
}

TEST(Quit, AllowQuitOffShowsItsAlertUnlessRestarting)
{
    // Only a real Bool false blocks the quit. An absent value or one of another type counts as
    // allowed; the number row would catch a plain QVariant::toBool(), which turns 0 into false.
    struct Case {
        const char* name;
        QVariant allowQuit;
        bool restarting;
        Reply reply;
        int alerts;
    };
    const Case cases[] = {
        {"absent", QVariant(), false, Reply::terminateNow, 0},
        {"true", true, false, Reply::terminateNow, 0},
        {"false", false, false, Reply::terminateCancel, 1},
        {"false while restarting", false, true, Reply::terminateNow, 0},
        {"not a Bool", QStringLiteral("NO"), false, Reply::terminateNow, 0},
        {"a number", qint64(0), false, Reply::terminateNow, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh shell for each row keeps the alert count and the setting from carrying over.
        Shell shell;
        shell.settings.set(QStringLiteral("allowQuit"), c.allowQuit);
        auto delegate = shell.makeDelegate();
        delegate->applicationDidFinishLaunching();
        delegate->isRestarting = c.restarting;
        EXPECT_EQ(delegate->applicationShouldTerminate(), c.reply);
        EXPECT_EQ(shell.quitDisabledAlertsShown, c.alerts);
    }
}

TEST(Quit, SavesWorkAFailedSaveKeptBeforeQuitting)
{
    // The single failure is used up by the constructor, so the quit's own save succeeds at once
    // and no alert is due.
    PendingWork work(1);
    ASSERT_EQ(work.savedItems(), 0u);
    EXPECT_TRUE(work.delegate->requestTermination());
    EXPECT_EQ(work.shell.quits, 1);
    EXPECT_EQ(work.shell.saveAlertsShown, 0);
    EXPECT_EQ(work.savedItems(), 1u);
    // A commit that had reached only the log would satisfy the count above but not this check.
    EXPECT_EQ(work.itemsInStoreFileAlone(), QList<QString>{work.item->content()});
    EXPECT_FALSE(work.shell.recovery.isPresenting());
}

TEST(Quit, DemoModeEndsBeforeTheGuardedSaveSoItsHeldBackCapturesAreSaved)
{
    for (bool bySignal : {false, true}) {
        SCOPED_TRACE(bySignal ? "SIGTERM" : "Quit");
        Shell shell;
        platform::ModelContext& context = shell.openStore().mainContext();
        shell.demoActive = true;
        // Ending demo mode hands its held-back capture to the store, where the save finds it.
        auto deps = shell.dependencies();
        // The held-back item is made once, when the lambda is built, and enters the context only
        // when demo mode ends. It can therefore be saved only if the quit ends demo mode first and
        // saves afterwards.
        deps.disableDemo = [&shell, &context, heldBack = makeItem(QStringLiteral("copied during demo mode"))] {
            shell.calls << QStringLiteral("disableDemo");
            shell.demoActive = false;
            context.insert(heldBack);
        };
        AppDelegate delegate(deps);
        delegate.applicationDidFinishLaunching();
        if (bySignal)
            delegate.terminateFromSignal();
        else
            EXPECT_TRUE(delegate.requestTermination());
        EXPECT_EQ(savedRows<ClipboardItem>(context).size(), 1u);
        // Demo mode is already off here, so the way out must not end it a second time.
        delegate.applicationWillTerminate();
        EXPECT_EQ(shell.calls.count(QStringLiteral("disableDemo")), 1);
    }
}

TEST(Quit, ASaveThatKeepsFailingOffersRetryOrCancelQuit)
{
    {
        SCOPED_TRACE("Retry until it saves");
        PendingWork work(3);  // the failed save, the quit's first try, one retry
        // One answer for each alert: the first try fails and alerts, the first retry fails and
        // alerts again, and the second retry, the fourth save in all, succeeds.
        work.shell.saveAlertAnswers = {true, true};
        EXPECT_TRUE(work.delegate->requestTermination());
        EXPECT_EQ(work.shell.saveAlertsShown, 2);
        EXPECT_EQ(work.savedItems(), 1u);
        EXPECT_EQ(work.shell.quits, 1);
    }
    {
        SCOPED_TRACE("Cancel Quit keeps the work in memory and the app running");
        // The constructor and the quit's first try use up both failures, so the later quit in this
        // block can save.
        PendingWork work(2);
        work.shell.saveAlertAnswers = {false};
        // A cancelled quit must clear this flag. Left set, it would let a later quit pass even
        // with allowQuit off.
        work.delegate->isRestarting = true;
        EXPECT_FALSE(work.delegate->requestTermination());
        EXPECT_FALSE(work.delegate->isRestarting);
        EXPECT_EQ(work.shell.quits, 0);
        EXPECT_EQ(work.savedItems(), 0u);
        EXPECT_TRUE(work.shell.recovery.isFailing(work.shell.container->mainContext()));
        // If this stayed set, the next quit would be cancelled as in the block below.
        EXPECT_FALSE(work.shell.recovery.isPresenting());
        // A later quit saves it.
        EXPECT_TRUE(work.delegate->requestTermination());
        EXPECT_EQ(work.savedItems(), 1u);
    }
    {
        SCOPED_TRACE("A save alert already on screen cancels without a second one");
        // The store would accept a save by now, so finding no saved row shows that the quit
        // stopped before trying one.
        PendingWork work(1);
        work.shell.recovery.setPresenting(true);
        EXPECT_FALSE(work.delegate->requestTermination());
        EXPECT_EQ(work.shell.saveAlertsShown, 0);
        EXPECT_EQ(work.savedItems(), 0u);
    }
}

TEST(Quit, SigtermSavesWithoutAskingAndQuits)
{
    {
        PendingWork work(1);
        work.delegate->terminateFromSignal();
        EXPECT_EQ(work.savedItems(), 1u);
        EXPECT_EQ(work.itemsInStoreFileAlone(), QList<QString>{work.item->content()});
        EXPECT_EQ(work.shell.quits, 1);
    }
    {
        // Still failing: no alert, SIGTERM cannot be refused.
        PendingWork work(2);
        // Both obstacles at once: quitting is turned off and the second failure hits the save made
        // on the signal. Neither may raise an alert or hold up the exit.
        work.shell.settings.set(QStringLiteral("allowQuit"), false);
        work.delegate->terminateFromSignal();
        EXPECT_EQ(work.shell.saveAlertsShown, 0);
        EXPECT_EQ(work.shell.quitDisabledAlertsShown, 0);
        EXPECT_EQ(work.shell.quits, 1);
    }
    {
        // Before the launch opened the store there is nothing to save, and nothing is opened.
        Shell shell;
        // Set before the launch, so the launch leaves the store unopened and the container stays
        // null.
        shell.storeOpening = true;
        auto delegate = shell.makeDelegate();
        delegate->applicationDidFinishLaunching();
        delegate->terminateFromSignal();
        EXPECT_EQ(shell.container, nullptr);
        EXPECT_EQ(shell.quits, 1);
    }
}

TEST(Quit, TheWayOutStopsTheCoordinatorDemoModePreviewsAndTheHotKey)
{
    for (bool demo : {false, true}) {
        Shell shell;
        shell.demoActive = demo;
        auto delegate = shell.makeDelegate();
        delegate->applicationDidFinishLaunching();
        // Without a live hot key at this point, the check for none at the end would prove nothing.
        ASSERT_FALSE(shell.hotKeys->live.empty());
        // Drops whatever the launch recorded, so the list compared below holds only the calls of
        // the way out.
        shell.calls.clear();
        delegate->applicationWillTerminate();
        delegate->applicationWillTerminate();  // once only
        // Comparing the whole list checks the order as well as the single run: a second pass would
        // append repeated entries. Demo mode ends after the coordinator stops and before the
        // temporary files go, and is left alone when it was not active.
        const QStringList expected = demo ? QStringList{"terminateWindowCoordinator", "disableDemo", "cleanupTempFiles"}
                                          : QStringList{"terminateWindowCoordinator", "cleanupTempFiles"};
        EXPECT_EQ(shell.calls, expected);
        EXPECT_TRUE(shell.hotKeys->live.empty());
    }
}

TEST(Quit, ReopenBringsBackOnlyAWindowSessionAndNeverTheOverlay)
{
    Shell shell;
    auto delegate = shell.makeDelegate();
    EXPECT_TRUE(delegate->applicationShouldHandleReopen());

    auto deps = shell.dependencies();
    deps.restoreWindowOnReopen = [] { return true; };
    // A second delegate over the same shell. The recorded calls are not cleared in between, so the
    // last check covers both reopenings.
    AppDelegate withSession(deps);
    EXPECT_FALSE(withSession.applicationShouldHandleReopen());
    EXPECT_FALSE(shell.calls.contains("toggleOverlay"));
}
