#pragma once

// Another program with the store open in a write transaction, as `sqlite3` or a backup tool
// would hold it: it keeps the write lock until it is told to commit.
#include <QProcess>
#include <QString>

namespace testsupport {

class StoreLockHolder {
public:
    // `begin` is the statement that takes the lock: "BEGIN IMMEDIATE" or "BEGIN EXCLUSIVE".
    explicit StoreLockHolder(const QString& storePath, const QString& begin = QStringLiteral("BEGIN IMMEDIATE"))
    {
        process_.start(QStringLiteral("/usr/bin/python3"),
                       {QStringLiteral("-c"), QStringLiteral("import sqlite3, sys\n"
                                                             "db = sqlite3.connect(sys.argv[1], timeout=30, isolation_level=None)\n"
                                                             "db.execute(sys.argv[2])\n"
                                                             "print('locked', flush=True)\n"
                                                             "sys.stdin.readline()\n"
                                                             "db.execute('COMMIT')\n"
                                                             "print('released', flush=True)\n"),
                        storePath, begin});
        locked_ = process_.waitForReadyRead(30000) && process_.readLine().trimmed() == "locked";
    }
    ~StoreLockHolder() { release(); }
    StoreLockHolder(const StoreLockHolder&) = delete;
    StoreLockHolder& operator=(const StoreLockHolder&) = delete;

    bool isLocked() const { return locked_; }
    // Commits and waits until the other program has let go; true when it did.
    bool release()
    {
        if (process_.state() == QProcess::NotRunning)
            return released_;
        process_.write("\n");
        released_ = process_.waitForFinished(30000) && process_.readAll().contains("released");
        return released_;
    }

private:
    QProcess process_;
    bool locked_ = false;
    bool released_ = false;
};

} // namespace testsupport
