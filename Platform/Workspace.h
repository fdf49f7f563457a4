#pragma once

#include <QImage>
#include <QSet>
#include <QString>

#include <optional>
#include <vector>

namespace platform {

// An application as the window system shows it: a process with (usually) a top-level window.
struct RunningApp {
    qint64 pid = 0;
    quint64 window = 0;           // its top-level client window; 0 when it has none
    std::optional<QString> appId; // the window's WM_CLASS class: what other systems call a bundle id
    QString name;                 // the .desktop file's Name, else the class
    bool isTerminated = false;

    friend bool operator==(const RunningApp&, const RunningApp&) = default;
};

// The desktop's running applications: the frontmost one, look-up by process, activation, and
// whether a screen locker holds the screen. Live form over X11 EWMH; without an X display every
// query answers "none".
class Workspace {
public:
    static Workspace& shared();
    virtual ~Workspace() = default;

    // The application owning the active window (_NET_ACTIVE_WINDOW; the input focus when no
    // window manager publishes it).
    virtual std::optional<RunningApp> frontmostApplication() = 0;
    // The running process with this id, with its window when it has one; nullopt once it is gone.
    virtual std::optional<RunningApp> runningApplication(qint64 pid) = 0;
    // One entry per application with a managed top-level window (_NET_CLIENT_LIST), ordered by
    // name, without this program. A round trip per window: call it off the main thread.
    virtual std::vector<RunningApp> runningApplications() = 0;
    // Raises and focuses the application's window; false when it has none.
    virtual bool activate(qint64 pid) = 0;
    // Raises and focuses `app.window`, one window of an application that may have several; the
    // application's window as above when that one is gone (or was never known).
    virtual bool activate(const RunningApp& app) = 0;
    // The window's icon (_NET_WM_ICON, the size closest to `preferredSize`); null when none.
    virtual QImage icon(const RunningApp& app, int preferredSize = 64) = 0;
    // True while a screen locker is frontmost or the screensaver is active: no keys go there.
    virtual bool isSensitive(const RunningApp& app) = 0;

    // This process and the identifier its windows carry. Never empty.
    static qint64 ownPid();
    // A process's command name, empty once it is gone: what names an application without a window.
    static QString processName(qint64 pid);
    static QString ownIdentifier();

    // Window classes of screen lockers, lower case.
    static const QSet<QString>& screenLockerClasses();
    // org.freedesktop.ScreenSaver.GetActive on the session bus, with a short timeout.
    static bool isScreenSaverActive();

    // The Name of the .desktop file for a window class (file name or StartupWMClass match, in
    // the XDG application folders), localised for the current locale; nullopt when none.
    static std::optional<QString> desktopEntryName(const QString& windowClass);
};

} // namespace platform
