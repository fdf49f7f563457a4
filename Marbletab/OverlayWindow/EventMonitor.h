#pragma once

#include <QList>
#include <QMetaObject>

#include <functional>
#include <memory>

// A monitor of mouse-button presses in other applications (XInput 2 raw presses on the
// desktop); presses on our own windows never reach the handler. start() leaves the monitor
// empty when the platform cannot watch (no X, no XInput 2).
class EventMonitor {
public:
    // X button numbers: 1 left, 3 right. `isOnOwnItem` tells whether the pointer is on something
    // of ours inside another client's window (our icon in the tray), which counts as ours too.
    EventMonitor(QList<int> buttons, std::function<void()> handler, std::function<bool()> isOnOwnItem = {});
    ~EventMonitor();
    EventMonitor(const EventMonitor&) = delete;
    EventMonitor& operator=(const EventMonitor&) = delete;

    void start();
    bool isInstalled() const { return bool(monitor_); }

    // A press of `button`, from the platform or a test; `onOwnWindow` tells whether it hit a
    // window of ours.
    void handlePress(int button, bool onOwnWindow);
    // A press seen on the desktop at X server time `time`. The desktop's copy of a press can be
    // read after our window has handled it and closed (a click on a dialog's Done), so a press
    // one of our windows received at that time counts as ours though nothing of ours is under
    // the pointer any more.
    void handleDesktopPress(int button, quint32 time);
    // Whether the pointer is over a window of this application now.
    static bool isPointerOverOwnWindow();

private:
    class OwnPresses;

    QList<int> buttons_;
    std::function<void()> handler_;
    std::function<bool()> isOnOwnItem_;
    std::unique_ptr<OwnPresses> ownPresses_;
    QMetaObject::Connection monitor_;
};
