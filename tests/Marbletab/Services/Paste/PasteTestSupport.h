#pragma once

#include "support/LogCapture.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>
#include <utility>
#include <vector>

namespace pastetest {

// A main-queue stand-in: blocks wait until the test runs them, in order.
struct ManualScheduler {
    std::vector<std::pair<double, std::function<void()>>> queued;

    std::function<void(double, std::function<void()>)> hook()
    {
        return [this](double delay, std::function<void()> block) { queued.emplace_back(delay, std::move(block)); };
    }
    // Runs the oldest block; false when none is waiting.
    bool runNext()
    {
        if (queued.empty())
            return false;
        auto block = std::move(queued.front().second);
        queued.erase(queued.begin());
        block();
        return true;
    }
    void runAll()
    {
        while (runNext()) {
        }
    }
    double nextDelay() const { return queued.empty() ? -1 : queued.front().first; }
};

using testsupport::LogCapture;

} // namespace pastetest
