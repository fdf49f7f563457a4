#include "Marbletab/Utilities/FileWorkers.h"

#include "Platform/Logging.h"

#include <QThread>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <list>
#include <mutex>
#include <optional>
#include <thread>

TOVAN_LOGGING_CATEGORY(lcFileWorkers, "FileWorkers")

struct FileWorkers::State : std::enable_shared_from_this<State> {
    using Clock = std::chrono::steady_clock;

    explicit State(Limits limits) : limits(limits) {}

    // A task under way.
    struct Running {
        Clock::time_point started;
        bool stalled = false;
    };

    const Limits limits;
    mutable std::mutex lock;
    std::condition_variable workArrived;
    std::condition_variable watchdogWakes;
    std::condition_variable allDone;
    std::deque<std::function<void()>> queue;
    std::list<Running> running;
    int threads = 0;
    int idle = 0;
    int stalled = 0;
    int stalledSoFar = 0;
    bool watchdogRuns = false;
    bool saidFull = false;
    bool held = false;
    bool closed = false;

    // Threads that take or run work; stalled ones are left out.
    int working() const { return threads - stalled; }

    // Under the lock: threads for the queued work that the idle ones do not take, while fewer
    // than `workers` are working.
    void addThreads()
    {
        while (!held && qsizetype(queue.size()) > idle && working() < limits.workers) {
            if (threads >= limits.maxThreads) {
                if (!saidFull) {
                    saidFull = true;
                    qCWarning(lcFileWorkers) << "Every one of" << threads << "threads waits on a file that does not answer;"
                                             << queue.size() << "tasks wait for them";
                }
                return;
            }
            ++threads;
            ++idle; // counted before it runs, so that the next task finds it
            std::thread([self = shared_from_this()] { self->work(); }).detach();
        }
    }

    void work()
    {
        std::unique_lock guard(lock);
        for (;;) {
            const auto hasWork = [&] { return !held && !queue.empty(); };
            workArrived.wait(guard, [&] { return closed || hasWork() || working() > limits.workers; });
            // A thread more than needed (its call came back after it stalled) ends once there is
            // nothing for it.
            if (closed || !hasWork())
                break;
            --idle;
            std::function<void()> task = std::move(queue.front());
            queue.pop_front();
            const auto mine = running.insert(running.end(), Running{Clock::now()});
            if (!watchdogRuns) {
                watchdogRuns = true;
                std::thread([self = shared_from_this()] { self->watch(); }).detach();
            }
            guard.unlock();
            task();
            task = nullptr; // what it holds is let go off the lock
            guard.lock();
            if (mine->stalled) {
                --stalled;
                saidFull = false;
                qCInfo(lcFileWorkers) << "A file call that stalled returned;" << stalled << "still wait";
            }
            running.erase(mine);
            ++idle;
            if (running.empty() && queue.empty())
                allDone.notify_all();
        }
        --idle;
        --threads;
    }

    // While anything runs: marks the calls that overran `stallAfter` as stalled and starts
    // threads in their place.
    void watch()
    {
        std::unique_lock guard(lock);
        while (!closed && !running.empty()) {
            std::optional<Clock::time_point> next;
            const Clock::time_point now = Clock::now();
            for (Running& task : running) {
                if (task.stalled)
                    continue;
                const Clock::time_point due = task.started + limits.stallAfter;
                if (due > now) {
                    next = next ? std::min(*next, due) : due;
                    continue;
                }
                task.stalled = true;
                ++stalled;
                ++stalledSoFar;
                qCInfo(lcFileWorkers) << "A file call has not returned within" << limits.stallAfter.count()
                                      << "ms; another thread takes over," << stalled << "wait in all";
            }
            addThreads();
            // A task that starts later is due after every one seen here: checking once per
            // `stallAfter` finds it in time.
            watchdogWakes.wait_until(guard, next.value_or(now + limits.stallAfter));
        }
        watchdogRuns = false;
    }
};

FileWorkers& FileWorkers::shared()
{
    static auto* workers = new FileWorkers(Limits{std::max(2, QThread::idealThreadCount())});
    return *workers;
}

FileWorkers::FileWorkers(Limits limits)
    : state_(std::make_shared<State>(limits))
{
}

FileWorkers::~FileWorkers()
{
    std::lock_guard guard(state_->lock);
    state_->closed = true;
    state_->queue.clear();
    state_->workArrived.notify_all();
    state_->watchdogWakes.notify_all();
}

void FileWorkers::start(std::function<void()> task)
{
    std::lock_guard guard(state_->lock);
    state_->queue.push_back(std::move(task));
    state_->addThreads();
    state_->workArrived.notify_one();
}

bool FileWorkers::waitForDone(int timeoutMs)
{
    std::unique_lock guard(state_->lock);
    return state_->allDone.wait_for(guard, std::chrono::milliseconds(timeoutMs),
                                    [&] { return state_->running.empty() && state_->queue.empty(); });
}

void FileWorkers::setHeld(bool held)
{
    std::lock_guard guard(state_->lock);
    state_->held = held;
    state_->addThreads();
    state_->workArrived.notify_all();
}

int FileWorkers::stalledNow() const
{
    std::lock_guard guard(state_->lock);
    return state_->stalled;
}

int FileWorkers::stalledSoFar() const
{
    std::lock_guard guard(state_->lock);
    return state_->stalledSoFar;
}
