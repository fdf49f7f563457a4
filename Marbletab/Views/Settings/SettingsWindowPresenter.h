#pragma once

#include <QObject>
#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <optional>

// Brings the settings window to the front once per request, even when the request comes before
// the window exists: a caller records a request and runs the action that opens the window; as
// soon as a window is attached (now, or when it is made) the presentation runs on a later turn
// of the event loop, at most once per request. Closing or detaching the window drops a pending
// request. Opening the window without a request presents nothing. Main thread only.
class SettingsWindowPresenter : public QObject {
    Q_OBJECT
public:
    // Runs work later on the main thread; brings a window to the front.
    using Enqueue = std::function<void(std::function<void()>)>;
    using Present = std::function<void(QWidget* window)>;

    static SettingsWindowPresenter& shared();
    SettingsWindowPresenter(Enqueue enqueue, Present present, QObject* parent = nullptr);

    // The live operations: a queued call; show, unminimise, raise and activate.
    static Enqueue liveEnqueue();
    static Present livePresent();

    // Records a new request (replacing a pending one), runs `openWindow`, then schedules.
    void requestPresentation(const std::function<void()>& openWindow);
    void schedulePresentation();

    // The settings window announces itself when it is made and when it goes.
    void attach(QWidget* window);
    void detach(QWidget* window);

    QWidget* window() const { return window_; }
    bool hasPendingRequest() const { return requestID_.has_value(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Enqueue enqueue_;
    Present present_;
    QPointer<QWidget> window_;
    std::optional<QUuid> requestID_;
};
