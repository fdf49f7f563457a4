// Relaunch and the menu's quit: the detached shell waits for this process to end before it
// starts Tovan again, and a cancelled termination leaves no relaunch behind.
#include "AppTestSupport.h"

#include "Marbletab/App/AppRestartManager.h"

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

using namespace apptest;

namespace {

// Drives AppRestartManager with a real delegate and a real /bin/sh, while a child process plays
// the app that is about to end. A Relaunch holds the live dependencies with the delegate,
// settings, beep and spawn replaced; its spawn records the command and the restart path and then
// calls the live one, so a shell really runs. A RelaunchTarget supplies the pid to wait for and
// the script to start, and the script writes a marker that tells whether that process was still
// alive. Tests that need both point restartPath and processID at the target before they call
// restartApp.
struct Relaunch {
    Shell shell;
    std::unique_ptr<AppDelegate> delegate = shell.makeDelegate();
    AppRestartManager::Dependencies deps = AppRestartManager::Dependencies::live();
    int beeps = 0;
    std::vector<std::pair<QStringList, QString>> spawned;  // arguments, $TOVAN_RESTART_PATH

    // The lambdas stored in deps capture this, and deps.settings points into shell, so the object
    // has to stay at the address where it was built.
    Relaunch()
    {
        delegate->applicationDidFinishLaunching();
        deps.delegate = [this] { return delegate.get(); };
        deps.settings = &shell.settings;
        deps.beep = [this] { ++beeps; };
        // Copied before the member is replaced: the wrapper calls this copy, since calling
        // deps.spawn from inside itself would recurse without end.
        const auto spawn = deps.spawn;
        deps.spawn = [this, spawn](const QString& program, const QStringList& arguments,
                                   const QProcessEnvironment& environment, QString* error) {
            // The program goes in front of its arguments, so a test can compare the command line
            // from "/bin/sh" on.
            spawned.emplace_back(QStringList{program} + arguments, environment.value("TOVAN_RESTART_PATH"));
            return spawn(program, arguments, environment, error);
        };
    }
};

// A stand-in for the old process and the program the relaunch starts, which notes whether the
// old process was gone by then.
struct RelaunchTarget {
    QTemporaryDir dir;
    QProcess old;
    // Both paths are built from dir in the member initialisers, so dir has to be declared above
    // them.
    QString marker = dir.filePath("started");
    QString program = dir.filePath("tovan");

    RelaunchTarget()
    {
        old.start("sleep", {"30"});
        // processId() is 0 until the process has started, and the script below needs the real pid.
        EXPECT_TRUE(old.waitForStarted());
        QFile script(program);
        EXPECT_TRUE(script.open(QIODevice::WriteOnly));
        // kill -0 sends no signal and only tells through its exit status whether the pid exists.
        // %1 becomes the pid and %2 the marker path; the redirection after fi takes the output of
        // whichever branch ran.
        script.write(QStringLiteral("#!/bin/sh\nif kill -0 %1 2>/dev/null; then echo old-alive; else echo old-gone; fi > \"%2\"\n")
                         .arg(old.processId())
                         .arg(marker)
                         .toUtf8());
        // Closed before a shell executes it, because Linux refuses to run a file that is still
        // open for writing.
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    ~RelaunchTarget()
    {
        old.kill();
        old.waitForFinished();
    }
    // The wait also reaps the child. A killed child that is not reaped keeps its pid and still
    // answers kill -0, so the shell would go on waiting.
    void endOld()
    {
        old.kill();
        old.waitForFinished();
    }
    // Empty while the marker is missing, and also while the script has created it but not yet
    // written to it, so waiting for a non-empty result skips the half-made state.
    QByteArray started() const
    {
        QFile file(marker);
        return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray();
    }
};

} // namespace

TEST(Relaunch, TheCommandWaitsForThePidAndTakesThePathOnlyFromTheEnvironment)
{
    // exec puts the program in the place of the waiting shell. The quoted variable expands to one
    // word, so a space or a $ in the path is not parsed as shell code.
    EXPECT_EQ(AppRestartManager::relaunchCommand(4242),
              QStringLiteral("while /bin/kill -0 4242 2>/dev/null; do /bin/sleep 0.05; done; exec \"$TOVAN_RESTART_PATH\""));
}

TEST(Relaunch, StartsTheNewInstanceOnlyAfterTheOldProcessHasGone)
{
    Relaunch relaunch;
    RelaunchTarget target;
    relaunch.deps.restartPath = [&] { return target.program; };
    relaunch.deps.processID = [&] { return target.old.processId(); };

    AppRestartManager::restartApp(relaunch.deps);
    EXPECT_EQ(relaunch.shell.quits, 1);
    EXPECT_TRUE(relaunch.delegate->isRestarting);
    ASSERT_EQ(relaunch.spawned.size(), 1u);
    const auto& [arguments, restartPath] = relaunch.spawned.front();
    EXPECT_EQ(arguments.mid(0, 2), (QStringList{"/bin/sh", "-c"}));
    EXPECT_FALSE(arguments.join(' ').contains(target.program));
    EXPECT_EQ(restartPath, target.program);

    // The old process still runs here, so a shell that did not wait would have time to write the
    // marker.
    spinEventLoop(300);
    EXPECT_TRUE(target.started().isEmpty());
    target.endOld();
    EXPECT_TRUE(waitUntil([&] { return !target.started().isEmpty(); }));
    EXPECT_EQ(target.started(), QByteArray("old-gone"));
}

TEST(Relaunch, ACancelledTerminationStopsTheWaitingShell)
{
    Relaunch relaunch;
    RelaunchTarget target;
    relaunch.deps.restartPath = [&] { return target.program; };
    relaunch.deps.processID = [&] { return target.old.processId(); };
    relaunch.shell.storeOpening = true;  // the termination will be refused

    AppRestartManager::restartApp(relaunch.deps);
    // One spawn is recorded although nothing quits: the refusal comes when a shell is already
    // waiting, so that shell has to be stopped.
    EXPECT_EQ(relaunch.spawned.size(), 1u);
    EXPECT_EQ(relaunch.shell.quits, 0);
    EXPECT_FALSE(relaunch.delegate->isRestarting);
    // A shell still waiting would now leave its loop and write the marker, so an empty marker
    // shows that it was stopped.
    target.endOld();
    spinEventLoop(500);
    EXPECT_TRUE(target.started().isEmpty());
}

TEST(Relaunch, NothingStartsWhenTheSaveIsCancelledOrTheShellCannotStart)
{
    {
        Relaunch relaunch;
        // The refusal comes earlier than in the cancelled termination above: nothing is spawned,
        // so there is no shell to stop.
        relaunch.shell.recovery.setPresenting(true);
        AppRestartManager::restartApp(relaunch.deps);
        EXPECT_TRUE(relaunch.spawned.empty());
        EXPECT_EQ(relaunch.shell.quits, 0);
    }
    {
        Relaunch relaunch;
        // This replaces the recording wrapper too. The empty optional in place of a pid is the
        // failure, and afterwards isRestarting must be false again.
        relaunch.deps.spawn = [](const QString&, const QStringList&, const QProcessEnvironment&, QString* error) {
            *error = QStringLiteral("no shell");
            return std::optional<qint64>();
        };
        AppRestartManager::restartApp(relaunch.deps);
        EXPECT_EQ(relaunch.beeps, 1);
        EXPECT_EQ(relaunch.shell.quits, 0);
        EXPECT_FALSE(relaunch.delegate->isRestarting);
    }
}

TEST(Relaunch, TheMenusQuitBeepsWhenQuittingIsTurnedOff)
{
    Relaunch relaunch;
    relaunch.shell.settings.set(QStringLiteral("allowQuit"), false);
    AppRestartManager::quit(relaunch.deps);
    EXPECT_EQ(relaunch.beeps, 1);
    EXPECT_EQ(relaunch.shell.quitDisabledAlertsShown, 0);
    EXPECT_EQ(relaunch.shell.quits, 0);

    // The same call now quits, so the setting is read at each call and not once at the start.
    relaunch.shell.settings.set(QStringLiteral("allowQuit"), true);
    AppRestartManager::quit(relaunch.deps);
    EXPECT_EQ(relaunch.shell.quits, 1);
}
