#pragma once

// Holds every thread of the shared pool until it goes out of scope: work handed to the pool
// meanwhile waits for it. A test sees that way what the main thread does without the workers:
// anything still to be done while the gate is shut is done off the main thread.
#include <QSemaphore>
#include <QThreadPool>

#include <memory>

class ThreadPoolGate {
public:
    ThreadPoolGate()
        : pool_(*QThreadPool::globalInstance())
        , threads_(pool_.maxThreadCount())
    {
        for (int i = 0; i < threads_; ++i)
            pool_.start([state = state_] {
                state->holding.release();
                state->open.acquire();
            });
        // Every thread is held before the test goes on.
        state_->holding.acquire(threads_);
    }
    ~ThreadPoolGate() { state_->open.release(threads_); }
    ThreadPoolGate(const ThreadPoolGate&) = delete;
    ThreadPoolGate& operator=(const ThreadPoolGate&) = delete;

private:
    struct State {
        QSemaphore holding;
        QSemaphore open;
    };
    QThreadPool& pool_;
    int threads_;
    std::shared_ptr<State> state_ = std::make_shared<State>();
};
