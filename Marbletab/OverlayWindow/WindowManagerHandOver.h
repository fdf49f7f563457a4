#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

// The moment after a window above the overlay closed, in which the keyboard leaving the overlay
// is the window manager's own hand-over, which the overlay undoes, or the user's choice, which it
// keeps (the overlay then closes as on any focus loss).
//
// As a window closes, the window manager gives the keyboard to a window it picks: on openbox the
// window behind the overlay (an overlay on every desktop is never picked), sometimes only after
// the overlay took the keyboard back. A user who switches away right then asks for it: with a
// chord of the window manager (Alt+Tab), a click, or a pager's or task bar's activation request.
// Both can give the keyboard to the very window behind the overlay, so the window it goes to does
// not tell them apart; what came before does: the window manager's own hand-over follows no key
// pressed, no click and no other client's activation request since the close, and a user's
// switch always follows one of them. Key presses and requests are watched only for this moment,
// placed in the X server's order against a mark taken at the close: the key or click that closed
// the window came before it, whenever it is read. Main thread only.
class WindowManagerHandOver : public QObject {
    Q_OBJECT
public:
    struct Dependencies {
        // A point in the X server's order: now (see platform::DesktopEventMonitor::mark).
        std::function<quint32()> mark;
        // Whether an event at `order` came after `mark`.
        std::function<bool(quint32 order, quint32 mark)> cameAfter;
        // Reads every press and request the X server reported before now.
        std::function<void()> catchUp;
        // Watches key presses and activation requests, or stops.
        std::function<void(bool on)> watch;
        // Whether an X window is one of ours: our own activation requests ask for nothing.
        std::function<bool(quint64 window)> isOwnWindow;
        static Dependencies live();
    };

    explicit WindowManagerHandOver(Dependencies dependencies = Dependencies::live(), QObject* parent = nullptr);
    ~WindowManagerHandOver() override;

    // A window above the overlay closed: the moment begins.
    void windowClosed();
    // Another window came up over the overlay, or the overlay went: the moment ends.
    void end();
    bool isRunning() const { return moment_.isActive(); }
    // Whether the keyboard goes back to the overlay now: within the moment, and nobody asked for
    // another window since the close. Reads what the X server reported up to now first.
    bool keyboardComesBack();

    // What the desktop reports, with its place in the X server's order: a key or button press,
    // and a client's request to activate a window.
    void pressed(quint32 order);
    void activationRequested(quint64 window, quint32 order);

    // How long after the close the window manager's hand-over may still come.
    static constexpr int kMomentMs = 2000;

private:
    void asked(quint32 order);

    Dependencies d_;
    QTimer moment_;
    quint32 closedAt_ = 0;
    bool watching_ = false;
    bool asked_ = false;
};
