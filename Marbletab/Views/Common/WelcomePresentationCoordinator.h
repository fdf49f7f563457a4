#pragma once

#include <QEvent>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

// Keeps track of the application's ordinary windows (titled top-level windows at the normal
// level that carry an identifier: welcome, settings, help, statistics, groups …) and owns the
// welcome session: showing the welcome window starts it, and it ends once no tracked window is
// open any more; while it runs, a reopen brings its windows back. Other windows only keep a
// running session alive. Windows are noticed as they are activated, closed,
// shown, hidden and minimised, and reconciled after every pass of the event loop while a
// session runs. Main thread only.
class WelcomePresentationCoordinator : public QObject {
    Q_OBJECT
public:
    struct Dependencies {
        // Every top-level window of the application.
        std::function<QList<QWidget*>()> windows;
        // Whether the application is hidden as a whole (never, on Linux desktops).
        std::function<bool()> isHidden;
        // Runs work at a later turn of the main loop.
        std::function<void(std::function<void()>)> enqueue;
        // Brings a window to the front (restoring it when minimised).
        std::function<void(QWidget*)> raise;
        static Dependencies live();
    };

    static QString welcomeID() { return QStringLiteral("com.kestrelworks.Tovan.welcome"); }
    static QString settingsID() { return QStringLiteral("com.kestrelworks.Tovan.settings"); }

    static WelcomePresentationCoordinator& shared();
    explicit WelcomePresentationCoordinator(Dependencies dependencies, QObject* parent = nullptr);
    ~WelcomePresentationCoordinator() override;

    // Starts watching the application's windows (once).
    void start();
    // An ordinary window is open; never starts a session.
    void registerOpen(QWidget* window);
    // An ordinary window closed for good; one reconciliation follows at a later turn.
    void retire(QWidget* window);
    // The welcome window is shown: tracked as open, and a session starts when none is running.
    void beginWelcomeSession(QWidget* window);
    // Refreshes the registry and ends the session when nothing tracked is open.
    void reconcile();
    // During a session, raises the welcome window, else another open tracked window; true when
    // it raised one.
    bool restoreWindowOnReopen();
    // At quit: stops everything for good.
    void terminate();

    static bool isOrdinary(const QWidget* window);

    bool sessionActive() const { return sessionActive_; }
    bool reconciliationPending() const { return reconciliationPending_; }
    // Whether the window has an entry, and whether that entry counts as open.
    bool isTracked(const QWidget* window) const;
    bool isOpen(const QWidget* window) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Entry {
        QPointer<QWidget> window;
        bool open = false;
        bool retired = false;
    };

    void observed(QWidget* window, QEvent::Type type);
    void scheduleReconciliation();
    // Drops entries whose window is gone, so a reused address never meets a stale entry.
    void purge();

    Dependencies d_;
    QHash<const QWidget*, Entry> entries_;
    QMetaObject::Connection eventLoopPass_;
    bool reconciliationPending_ = false;
    bool observing_ = false;
    bool terminating_ = false;
    bool sessionActive_ = false;
};
