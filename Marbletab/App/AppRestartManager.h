#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class AppDelegate;
namespace platform {
class UserDefaults;
}

// Quitting and relaunching from the overlay's menu. A relaunch saves first, then starts a
// detached shell that waits for this process to end and starts Tovan again; the path to start
// travels only in the environment ($TOVAN_RESTART_PATH), never in the command text.
class AppRestartManager {
public:
    struct Dependencies {
        std::function<AppDelegate*()> delegate;
        platform::UserDefaults* settings = nullptr;
        // This executable's path and this process's id.
        std::function<QString()> restartPath;
        std::function<qint64()> processID;
        // Starts a detached process; its pid, or nullopt with `*error` set.
        std::function<std::optional<qint64>(const QString& program, const QStringList& arguments,
                                            const QProcessEnvironment& environment, QString* error)>
            spawn;
        std::function<bool(qint64 pid)> isRunning;
        std::function<void(qint64 pid)> terminate;
        std::function<void()> beep;

        static Dependencies live();
    };

    AppRestartManager() = delete;

    static void restartApp(const Dependencies& dependencies = Dependencies::live());
    // Beeps and does nothing when quitting is turned off; otherwise asks to terminate.
    static void quit(const Dependencies& dependencies = Dependencies::live());

    // The shell's command text for this process id.
    static QString relaunchCommand(qint64 pid);
};
