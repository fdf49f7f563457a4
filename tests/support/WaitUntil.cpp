#include "WaitUntil.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

namespace testsupport {

bool waitUntil(const std::function<bool()>& condition, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // A short nap rather than a busy loop, so the processes under test get the cores.
        QThread::msleep(5);
    }
    return true;
}

void letTimePass(int ms)
{
    constexpr int kSettlingPasses = 8;
    for (int pass = 0; pass < kSettlingPasses; ++pass)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    waitUntil([] { return false; }, ms);
}

} // namespace testsupport
