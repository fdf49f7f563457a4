// The file workers: a task that never returns (a read of a volume that stopped answering) does
// not hold the ones behind it, up to the thread cap, and is counted.
#include "Marbletab/Utilities/FileWorkers.h"
#include "support/WaitUntil.h"

#include <QSemaphore>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

using namespace std::chrono_literals;
using testsupport::letTimePass;
using testsupport::waitUntil;

namespace {

// Tasks that wait, as a stalled read does, until they are let go.
struct StalledCalls {
    std::shared_ptr<QSemaphore> answer = std::make_shared<QSemaphore>();
    std::shared_ptr<std::atomic<int>> returned = std::make_shared<std::atomic<int>>(0);

    std::function<void()> call() const
    {
        return [answer = answer, returned = returned] {
            answer->acquire();
            ++*returned;
        };
    }
    void answerAll(int count) const { answer->release(count); }
};

} // namespace

TEST(FileWorkers, StalledCallsGiveTheirPlaceUpToTheCapAndAreCounted)
{
    FileWorkers workers({.workers = 2, .stallAfter = 50ms, .maxThreads = 4});
    StalledCalls stalled;
    std::atomic<int> ran = 0;

    // Both workers stall; the task behind them runs on a thread started in their place.
    workers.start(stalled.call());
    workers.start(stalled.call());
    workers.start([&] { ++ran; });
    ASSERT_TRUE(waitUntil([&] { return ran == 1; })) << "held behind the stalled calls";
    ASSERT_TRUE(waitUntil([&] { return workers.stalledNow() == 2; }));

    // Two more stall: the cap of four threads is reached, and the next task waits for a thread.
    workers.start(stalled.call());
    workers.start(stalled.call());
    ASSERT_TRUE(waitUntil([&] { return workers.stalledNow() == 4; }));
    workers.start([&] { ++ran; });
    letTimePass(300);
    EXPECT_EQ(ran, 1) << "ran on a fifth thread";
    EXPECT_FALSE(workers.waitForDone(0));

    // One call comes back: its thread takes the waiting task on.
    stalled.answerAll(1);
    ASSERT_TRUE(waitUntil([&] { return ran == 2; }));
    stalled.answerAll(3);
    EXPECT_TRUE(workers.waitForDone(testsupport::kPatienceMs));
    EXPECT_EQ(*stalled.returned, 4);
    EXPECT_EQ(workers.stalledNow(), 0);
    EXPECT_EQ(workers.stalledSoFar(), 4);
}

TEST(FileWorkers, QuickTasksRunInOrderAndAHoldKeepsThemQueued)
{
    FileWorkers workers({.workers = 1, .stallAfter = 10s, .maxThreads = 4});
    std::vector<int> order;
    workers.setHeld(true);
    for (int i = 0; i < 5; ++i)
        workers.start([&order, i] { order.push_back(i); });
    letTimePass(100);
    EXPECT_TRUE(order.empty()) << "started while held";
    workers.setHeld(false);
    ASSERT_TRUE(workers.waitForDone(testsupport::kPatienceMs));
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(workers.stalledSoFar(), 0);
}
