#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

// The welcome window's view of the desktop's accessibility switch (what "trusted" means here):
// asked when the window shows and whenever the application becomes active, and once a second
// after the user asked to turn it on, until it is on or the window goes away. Main thread only.
class AccessibilityCheck : public QObject {
    Q_OBJECT
public:
    struct Dependencies {
        // Asks whether the switch is on; `done` runs later on the main thread, not at all once
        // `context` is gone.
        std::function<void(QObject* context, std::function<void(bool trusted)> done)> query;
        // Turns the switch on for the session.
        std::function<void()> requestTrust;
        int pollIntervalMs = 1000;
        static Dependencies live();
    };

    explicit AccessibilityCheck(Dependencies dependencies, QObject* parent = nullptr);

    bool isTrusted() const { return trusted_; }
    bool isPolling() const { return pollTimer_.isActive(); }

    // Asks again; a changed answer emits trustedChanged(), and once trusted the poll stops.
    void refresh();
    // Polls once a second until trusted or stopped; a second call changes nothing.
    void startPolling();
    void stopPolling() { pollTimer_.stop(); }
    // The gate's button: turns the switch on, then polls for the answer.
    void turnOn();

Q_SIGNALS:
    void trustedChanged(bool trusted);
    // Every answer, changed or not.
    void answered();

private:
    Dependencies d_;
    QTimer pollTimer_;
    bool trusted_ = false;
};
