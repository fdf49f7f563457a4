#include "Platform/TimingLog.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <unistd.h>

namespace platform {

namespace {

double clockMs(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// The process's start on CLOCK_BOOTTIME, from /proc (in clock ticks, 10 ms on most kernels).
double processStartBootMs()
{
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return clockMs(CLOCK_BOOTTIME);
    const QByteArray line = stat.readAll();
    // Fields after the command's closing parenthesis; the start time is field 22 of the line.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    const double ticks = fields.value(19).toDouble();
    return ticks * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

struct State {
    double startBootMs = 0;    // the process's start, CLOCK_BOOTTIME
    double lastStepBootMs = 0; // the end of the previous launch step
    const char* waiting = nullptr;
    double waitingSinceMs = 0; // CLOCK_MONOTONIC: when the key's event happened
    double handledAfterMs = 0; // how long the event waited to be handled
};

State& state()
{
    static State s;
    return s;
}

// When an X event stamped `serverTime` happened, on CLOCK_MONOTONIC. The X server (Xorg and Xvfb
// alike) stamps events with that clock's milliseconds, cut to 32 bits; a stamp ahead of now or a
// minute old comes from another clock (a server on another machine) and counts as now.
double eventMonotonicMs(quint32 serverTime)
{
    const double now = clockMs(CLOCK_MONOTONIC);
    const quint32 age = quint32(quint64(now)) - serverTime;
    return age <= 60'000 ? now - age : now;
}

void wait(const char* what, quint32 serverTime)
{
    const double now = clockMs(CLOCK_MONOTONIC);
    state().waiting = what;
    state().waitingSinceMs = std::min(now, eventMonotonicMs(serverTime));
    state().handledAfterMs = now - state().waitingSinceMs;
}

// Sees a watched window's key presses, and delivers its repaints itself so that their end (the
// backing store flushed to the X server) is known.
class WindowWatcher : public QObject {
public:
    explicit WindowWatcher(QWidget* window) : QObject(window), widget_(window) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (delivering_)
            return false;
        switch (event->type()) {
        case QEvent::KeyPress:
            if (watched == widget_->windowHandle())
                wait("key", quint32(static_cast<QKeyEvent*>(event)->timestamp()));
            return false;
        case QEvent::Show:
            // The window exists once the panel shows.
            if (watched == widget_ && !watchingWindow_ && widget_->windowHandle()) {
                widget_->windowHandle()->installEventFilter(this);
                watchingWindow_ = true;
            }
            return false;
        case QEvent::Hide:
            if (watched == widget_ && state().waiting)
                state().waiting = nullptr;
            return false;
        case QEvent::UpdateRequest: // a repaint, posted to the widget
            if (watched != widget_ || !state().waiting)
                return false;
            break;
        case QEvent::Expose: // the first paint once the window is mapped, sent to the window
            if (watched != widget_->windowHandle() || !state().waiting)
                return false;
            break;
        default:
            return false;
        }
        // Only a window the server shows can be painted: before that, Qt leaves the repaint for
        // the window's first exposure.
        const bool reachesScreen = widget_->windowHandle()->isExposed();
        delivering_ = true;
        QCoreApplication::sendEvent(watched, event);
        delivering_ = false;
        if (state().waiting && reachesScreen && widget_->windowHandle()->isExposed()) {
            std::fprintf(stderr, "Timing: %s to painted %.1f ms (handled after %.1f ms)\n", state().waiting,
                         clockMs(CLOCK_MONOTONIC) - state().waitingSinceMs, state().handledAfterMs);
            state().waiting = nullptr;
        }
        return true;
    }

private:
    QPointer<QWidget> widget_;
    bool watchingWindow_ = false;
    bool delivering_ = false;
};

} // namespace

bool TimingLog::enabled()
{
    static const bool on = [] {
        const QByteArray value = qgetenv("TOVAN_TIMING_LOG");
        return !value.isEmpty() && value != "0";
    }();
    return on;
}

void TimingLog::processStarted()
{
    if (!enabled())
        return;
    state().startBootMs = processStartBootMs();
    state().lastStepBootMs = clockMs(CLOCK_BOOTTIME);
    // The CPU time tells loading the program apart from waiting for a processor on a busy machine.
    std::fprintf(stderr, "Timing: main() %.1f ms after the process started (%.1f ms of CPU)\n",
                 state().lastStepBootMs - state().startBootMs, clockMs(CLOCK_PROCESS_CPUTIME_ID));
}

void TimingLog::launchStep(const char* step)
{
    if (!enabled())
        return;
    const double now = clockMs(CLOCK_BOOTTIME);
    std::fprintf(stderr, "Timing: launch step %s %.1f ms (at %.1f ms)\n", step, now - state().lastStepBootMs,
                 now - state().startBootMs);
    state().lastStepBootMs = now;
}

void TimingLog::hotKeyPressed(quint32 serverTime)
{
    if (enabled())
        wait("hot key", serverTime);
}

void TimingLog::watch(QWidget* window)
{
    if (!enabled() || !window)
        return;
    window->installEventFilter(new WindowWatcher(window));
}

} // namespace platform
