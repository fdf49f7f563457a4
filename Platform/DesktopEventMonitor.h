#pragma once

#include <QObject>

#include <memory>

namespace platform {

// What happens on the desktop outside our windows, watched on a private X connection (so that
// nothing here mixes with Qt's event queue) and delivered on the main thread:
// - mouse-button presses and releases anywhere, as XInput 2 raw events on the root window: they
//   arrive whichever client the click goes to, also while another client (a window manager
//   moving a window) grabs the pointer;
// - switches of the current desktop (`_NET_CURRENT_DESKTOP` on the root window);
// - while asked to (setWatchingRequests): key presses anywhere, as XInput 2 raw events (that a key
//   was pressed, never which), and other clients' requests to activate a window (a pager's, a
//   task bar's or a program's `_NET_ACTIVE_WINDOW` message to the root window);
// - a compositing manager starting or stopping (the owner of the `_NET_WM_CM_S<screen>`
//   selection, watched with XFixes).
// Without an X display everything stays quiet and isCompositorRunning() is false.
class DesktopEventMonitor : public QObject {
    Q_OBJECT
public:
    static DesktopEventMonitor& shared();
    ~DesktopEventMonitor() override;

    bool isAvailable() const;
    // False without XInput 2 (then buttonPressed never fires).
    bool canWatchButtons() const;
    // Whether the primary button is held on any pointing device, from the raw events seen so
    // far. Unlike the pointer's state this holds also while a window manager moves or resizes a
    // window: the server then reports no button down.
    bool isPrimaryButtonDown() const;

    // True while a compositing manager owns the screen's compositor selection.
    bool isCompositorRunning() const;

    // Watches, or stops watching, key presses and activation requests. Off by default: watched,
    // every key typed anywhere wakes the app.
    void setWatchingRequests(bool on);
    // Reads, and signals, every event the X server sent before now (one round trip to it).
    void catchUp();
    // A point in the X server's order of events: now, as the server takes this request. Each
    // press and request is signalled with its own place in that order (`order`): cameAfter()
    // tells whether it came after a mark, whenever it is read. Without an X display: 0.
    quint32 mark();
    static bool cameAfter(quint32 order, quint32 mark);

Q_SIGNALS:
    // X button number: 1 left, 2 middle, 3 right, 4-7 wheel; `time` is the X server's time of
    // the press, the same as on the press a window gets.
    void buttonPressed(int button, quint32 time, quint32 order);
    // While requests are watched: a key pressed on any keyboard.
    void keyPressed(quint32 order);
    // While requests are watched: a client asked the window manager to activate `window`.
    void activationRequested(quint64 window, quint32 order);
    void currentDesktopChanged();
    void compositorChanged(bool running);

private:
    DesktopEventMonitor();
    void readEvents();

    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace platform
