#pragma once

#include <QtGlobal>

class QWidget;

namespace platform {

// Opt-in timing lines a user can send along with a report of a slow start or a slow overlay. On
// when the environment variable TOVAN_TIMING_LOG is set to anything but "0"; each line goes to
// standard error:
//   Timing: main() 41.0 ms after the process started (30.2 ms of CPU)
//   Timing: launch step <name> 12.3 ms (at 95.1 ms)
//   Timing: hot key to painted 24.6 ms (handled after 1.2 ms)
//   Timing: key to painted 6.2 ms (handled after 0.4 ms)
// "at" counts from the process's start. A key's time runs from its X event, as the X server
// stamped it, so that it holds the time the event waited for the main thread ("handled after").
// Off, every call returns at once. Main thread only.
class TimingLog {
public:
    static bool enabled();

    // Called first thing in main(): notes how long loading the program took.
    static void processStarted();
    // A launch step finished: its time since the previous step ended (or since main()).
    static void launchStep(const char* step);

    // The hot key was pressed, its X event stamped `serverTime` (milliseconds): the next repaint
    // of a watched window that reaches the screen ends the wait, logged as "hot key to painted".
    static void hotKeyPressed(quint32 serverTime);
    // Watches a window (the overlay panel): a key pressed in it waits for its next repaint
    // ("key to painted"), and a hot key waits for its first paint after showing.
    static void watch(QWidget* window);
};

} // namespace platform
