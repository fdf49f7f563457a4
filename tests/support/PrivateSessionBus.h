#pragma once

// A private D-Bus daemon for tests of D-Bus clients and fake services, so that no test talks to
// the user's session bus. Connections opened through it are closed when it stops.
#include "support/WaitUntil.h"

#include <QDBusConnection>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

class PrivateSessionBus {
public:
    // Empty when dbus-daemon is not installed (the caller skips its test).
    static QString daemonPath() { return QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")); }

    ~PrivateSessionBus() { stop(); }

    // Starts the daemon; false when it did not come up.
    bool start()
    {
        process_.start(daemonPath(), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                      QStringLiteral("--print-address=1")});
        if (!process_.waitForStarted(testsupport::kPatienceMs) || !process_.waitForReadyRead(testsupport::kPatienceMs))
            return false;
        address_ = QString::fromUtf8(process_.readLine()).trimmed();
        return !address_.isEmpty();
    }

    // A connection to the bus registered under `name`.
    QDBusConnection connect(const QString& name)
    {
        connections_.append(name);
        return QDBusConnection::connectToBus(address_, name);
    }

    void stop()
    {
        for (const QString& name : std::as_const(connections_))
            QDBusConnection::disconnectFromBus(name);
        connections_.clear();
        if (process_.state() != QProcess::NotRunning) {
            process_.terminate();
            process_.waitForFinished(5000);
        }
    }

private:
    QProcess process_;
    QString address_;
    QStringList connections_;
};
