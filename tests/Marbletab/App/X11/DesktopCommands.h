#pragma once

// What a user does on the private X server, through xdotool: keys, and which window has the
// keyboard. Every command is bounded by a generous deadline.
#include "X11TestSupport.h"

#include <QByteArray>
#include <QProcess>
#include <QStringList>

namespace desktop {

constexpr int kCommandMs = 15000;

// Runs a command; true when it exited with 0. `output` gets its trimmed standard output.
inline bool run(const QStringList& command, QByteArray* output = nullptr)
{
    QProcess process;
    process.start(command.first(), command.mid(1));
    if (!x11test::waitUntil([&] { return process.state() == QProcess::NotRunning; }, kCommandMs)) {
        process.kill();
        process.waitForFinished();
        return false;
    }
    if (output)
        *output = process.readAllStandardOutput().trimmed();
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

inline bool key(const QString& keys)
{
    return run({QStringLiteral("xdotool"), QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("40"), keys});
}

inline qint64 activeWindowPid()
{
    QByteArray pid;
    return run({QStringLiteral("xdotool"), QStringLiteral("getactivewindow"), QStringLiteral("getwindowpid")}, &pid)
               ? pid.toLongLong()
               : 0;
}

inline QByteArray activeWindowName()
{
    QByteArray name;
    return run({QStringLiteral("xdotool"), QStringLiteral("getactivewindow"), QStringLiteral("getwindowname")}, &name)
               ? name
               : QByteArray();
}

} // namespace desktop
