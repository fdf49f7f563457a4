#pragma once

// Waiting in tests for work that reports its end through a callback, called on any thread.
#include "WaitUntil.h"

#include <atomic>
#include <functional>
#include <memory>

namespace testsupport {

// Starts the work, handing it the callback to call when done, and waits for that call; false when
// it did not come within `timeoutMs`. A late call after a wait that gave up is harmless.
inline bool waitForCallback(const std::function<void(std::function<void()> done)>& start,
                            int timeoutMs = kPatienceMs)
{
    const auto called = std::make_shared<std::atomic<bool>>(false);
    start([called] { called->store(true); });
    return waitUntil([&] { return called->load(); }, timeoutMs);
}

} // namespace testsupport
