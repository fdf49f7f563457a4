#pragma once

namespace platform {

// For benchmarks that drive the running app from outside: reports how long the main thread's
// event loop stays busy at a stretch, from the moment its wait for events returns to the moment it
// waits again. Off unless TOVAN_SLICE_LOG_MS names a threshold; then each stretch at least that
// long is printed to standard error as
//   main-thread slice <milliseconds> ms at <CLOCK_MONOTONIC milliseconds>
// Watches the GLib main context Qt's event dispatcher runs on (the main thread's, by default).
class EventLoopSliceLog {
public:
    static void startIfRequested();
};

} // namespace platform
