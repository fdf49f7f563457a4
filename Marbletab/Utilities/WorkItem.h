#pragma once

#include <functional>
#include <memory>

// A job waiting on the main queue that its owner can call off before it runs.
class WorkItem {
public:
    explicit WorkItem(std::function<void()> block) : block_(std::move(block)) {}

    // Runs the job, unless it was cancelled.
    void perform()
    {
        if (!cancelled_ && block_)
            block_();
    }
    void cancel() { cancelled_ = true; }
    bool isCancelled() const { return cancelled_; }

private:
    std::function<void()> block_;
    bool cancelled_ = false;
};

// Performs an item on the main queue once `delay` seconds have passed.
using ScheduleWorkItem = std::function<void(double delay, std::shared_ptr<WorkItem> item)>;
