#pragma once

// The application: a QApplication without a main window that lives in the tray. It makes sure
// only one Tovan runs per user, opens the store first, then runs the delegate's launch, and routes
// SIGTERM, the end of the desktop session and later launches to the delegate.
class MarbletabApp {
public:
    MarbletabApp() = delete;

    // The whole process; returns its exit status.
    static int run(int argc, char** argv);
};
