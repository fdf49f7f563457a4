#pragma once

// The main thread's longest pause while something runs: a 1 ms timer ticks on the event loop, and
// the longest time between two ticks is how long the loop could answer nothing (input, paints). A
// figure for benchmarks: tests check what keeps the loop free (work off the main thread, in
// slices), never a duration.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <functional>

class MainThreadGaps {
public:
    // Starts `work` on the event loop and runs the loop until `finished` holds; the longest gap in
    // milliseconds, or −1 when `finished` did not hold within `timeoutMs`.
    static qint64 longestWhile(const std::function<void()>& work, const std::function<bool()>& finished,
                               int timeoutMs = 30000)
    {
        QElapsedTimer clock;
        clock.start();
        qint64 last = 0;
        qint64 longest = 0;
        QTimer ticker;
        ticker.setInterval(1);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            const qint64 now = clock.elapsed();
            longest = std::max(longest, now - last);
            last = now;
        });
        ticker.start();
        // Between two ticks, so that time spent in `work` itself counts.
        QTimer::singleShot(2, work);
        while (!finished()) {
            if (clock.elapsed() > timeoutMs)
                return -1;
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
        }
        // The tick after the end closes the last gap.
        const qint64 end = clock.elapsed();
        return std::max(longest, end - last);
    }
};
