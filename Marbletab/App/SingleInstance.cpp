/*
 * Lets one process per private folder be the running instance and lets later launches wake it.
 * claim() settles the role with a lock file and, for the primary, listens on a socket, where each
 * connection becomes a reopenRequested() without its bytes being read. A secondary calls
 * handOver(), which retries until its deadline. The primary has to keep this object alive, since
 * destroying it releases the lock and the server.
 */
#include "Marbletab/App/SingleInstance.h"

#include "Platform/Logging.h"
#include "Platform/Paths.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QThread>

#include <algorithm>

TOVAN_LOGGING_CATEGORY(lcSingleInstance, "SingleInstance")

SingleInstance::SingleInstance(QString directory, QObject* parent)
    : QObject(parent), directory_(std::move(directory))
{
    if (directory_.isEmpty())
        directory_ = platform::Paths::privateRuntimeDirectory().value_or(QString());
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::socketPath() const
{
    return QDir(directory_).filePath(QStringLiteral("instance.socket"));
}

SingleInstance::Role SingleInstance::claim()
{
    if (directory_.isEmpty() || !platform::Paths::ensurePrivateDirectory(directory_)) {
        qCWarning(lcSingleInstance) << "No private runtime folder; another Tovan may run alongside";
        return Role::unavailable;
    }
    // The lock decides; the socket alone could be stale or half set up by a racing launch. A lock
    // whose process is gone counts as stale whatever its age.
    lock_ = std::make_unique<QLockFile>(QDir(directory_).filePath(QStringLiteral("instance.lock")));
    lock_->setStaleLockTime(0);
    // Does not wait. LockFailedError means another process holds the lock; other errors, such as a
    // missing permission, say nothing about a second instance, so the launch goes on unguarded.
    if (!lock_->tryLock(0)) {
        const bool held = lock_->error() == QLockFile::LockFailedError;
        lock_.reset();
        if (held)
            return Role::secondary;
        qCWarning(lcSingleInstance) << "Could not take the instance lock; another Tovan may run alongside";
        return Role::unavailable;
    }
    // A crashed primary can leave its socket file behind, and listen() would then fail. Removal
    // waits until the lock is won, so a running primary keeps its socket.
    QLocalServer::removeServer(socketPath());
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    // The lock alone still makes this process the primary; later launches then get no answer from
    // handOver().
    if (!server_->listen(socketPath())) {
        qCWarning(lcSingleInstance).noquote() << "Could not listen for later launches:" << server_->errorString();
        return Role::primary;
    }
    connect(server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = server_->nextPendingConnection()) {
            socket->disconnectFromServer();
            socket->deleteLater();
            Q_EMIT reopenRequested();
        }
    });
    return Role::primary;
}

bool SingleInstance::handOver(int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    QLocalSocket socket;
    do {
        socket.connectToServer(socketPath());
        // With 3000 ms left an attempt waits up to 200, with 120 left up to 120, and with none
        // left 1. The loop tests the deadline at its end, so even a timeout of 0 gets one attempt.
        if (socket.waitForConnected(int(std::clamp<qint64>(deadline.remainingTime(), 1, 200)))) {
            socket.write("reopen\n");
            socket.waitForBytesWritten(int(std::max<qint64>(1, deadline.remainingTime())));
            socket.disconnectFromServer();
            return true;
        }
        socket.abort();
        // The running instance may hold the lock but not listen yet.
        QThread::msleep(50);
    } while (!deadline.hasExpired());
    return false;
}
