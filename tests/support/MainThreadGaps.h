#pragma once

// The main thread's longest pause while something runs: a 1 ms timer ticks on the event loop, and
// the longest time between two ticks is how long the loop could answer nothing (input, paints).
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <functional>

class MainThreadGaps {
public:
    // The longest pause a test accepts: far above what a loaded machine's scheduling costs, far
    // below the freezes of seconds that waiting on another program's file or bus causes. Whether
    // the work itself runs off the main thread is shown by the tests' structure, not by a clock.
    static constexpr qint64 kFreezeMs = 2000;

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
