/*
 * Restarts or quits the application on the delegate's terms. A restart goes through three gates in
 * order: pending changes are saved, a waiting shell is started, then termination is requested.
 * Failing at any gate leaves this process running, and a shell already started is told to stop.
 * The system calls sit behind the dependencies that live() fills.
 */
#include "Marbletab/App/AppRestartManager.h"

#include "Marbletab/App/AppDelegate.h"
#include "Platform/Logging.h"
#include "Marbletab/Utilities/SettingsKeys.h"
#include "Platform/UserDefaults.h"

#include <QApplication>
#include <QProcess>

#include <csignal>

TOVAN_LOGGING_CATEGORY(lcAppRestart, "AppRestart")

AppRestartManager::Dependencies AppRestartManager::Dependencies::live()
{
    Dependencies d;
    d.delegate = &AppDelegate::shared;
    d.settings = &platform::UserDefaults::standard();
    d.restartPath = &QCoreApplication::applicationFilePath;
    d.processID = &QCoreApplication::applicationPid;
    d.spawn = [](const QString& program, const QStringList& arguments, const QProcessEnvironment& environment,
                 QString* error) -> std::optional<qint64> {
        // Detached: a QProcess child would die with us, and the shell must outlive us.
        QProcess process;
        process.setProgram(program);
        process.setArguments(arguments);
        process.setProcessEnvironment(environment);
        // With the null device as input, the detached shell never reads from this process's
        // standard input.
        process.setStandardInputFile(QProcess::nullDevice());
        qint64 pid = 0;
        if (!process.startDetached(&pid)) {
            *error = process.errorString();
            return std::nullopt;
        }
        return pid;
    };
    // Signal 0 delivers nothing; kill() only reports whether the process could be signalled.
    d.isRunning = [](qint64 pid) { return ::kill(pid_t(pid), 0) == 0; };
    d.terminate = [](qint64 pid) { ::kill(pid_t(pid), SIGTERM); };
    d.beep = &QApplication::beep;
    return d;
}

// Polls every 0.05 seconds until the process is gone. For pid 4242 the loop tests "/bin/kill -0
// 4242"; once that fails, exec replaces the shell with the program. The quotes keep a path with
// spaces in one piece.
QString AppRestartManager::relaunchCommand(qint64 pid)
{
    return QStringLiteral("while /bin/kill -0 ") + QString::number(pid)
           + QStringLiteral(" 2>/dev/null; do /bin/sleep 0.05; done; exec \"$TOVAN_RESTART_PATH\"");
}

void AppRestartManager::restartApp(const Dependencies& d)
{
    AppDelegate* delegate = d.delegate();
    if (!delegate || delegate->saveBeforeQuitting() == AppDelegate::SaveOutcome::cancelled)
        return;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TOVAN_RESTART_PATH"), d.restartPath());
    QString error;
    const std::optional<qint64> shell =
        d.spawn(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), relaunchCommand(d.processID())}, environment, &error);
    // Termination has not been requested yet, so a failed spawn costs nothing but the beep.
    if (!shell) {
        qCCritical(lcAppRestart, "restart relaunch spawn failed — staying alive: %s", qUtf8Printable(error));
        d.beep();
        return;
    }
    // Must be set before the request, or the quitting-turned-off guard would cancel the restart.
    delegate->isRestarting = true;
    if (delegate->requestTermination())
        return;
    // Cancelled: no second instance may start later.
    delegate->isRestarting = false;
    // The shell would otherwise keep waiting and relaunch at some later, ordinary quit.
    if (d.isRunning(*shell))
        d.terminate(*shell);
}

void AppRestartManager::quit(const Dependencies& d)
{
    if (!SettingsKeys::allowQuit.read(*d.settings)) {
        d.beep();
        return;
    }
    if (AppDelegate* delegate = d.delegate())
        delegate->requestTermination();
}
