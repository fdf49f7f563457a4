#pragma once

#include <QProcess>
#include <QString>

// Another program with the store open in a write transaction (as `sqlite3` with BEGIN IMMEDIATE):
// it holds the write lock until it is told to commit.
class LockHolder {
public:
    explicit LockHolder(const QString& storePath)
    {
        process_.start(QStringLiteral("/usr/bin/python3"),
                       {QStringLiteral("-c"), QStringLiteral("import sqlite3, sys\n"
                                                             "db = sqlite3.connect(sys.argv[1], isolation_level=None)\n"
                                                             "db.execute('BEGIN IMMEDIATE')\n"
                                                             "print('locked', flush=True)\n"
                                                             "sys.stdin.readline()\n"
                                                             "db.execute('COMMIT')\n"),
                        storePath});
        locked_ = process_.waitForReadyRead(30000) && process_.readLine().trimmed() == "locked";
    }
    ~LockHolder() { release(); }
    bool isLocked() const { return locked_; }
    void release()
    {
        if (process_.state() == QProcess::NotRunning)
            return;
        process_.write("\n");
        process_.waitForFinished(30000);
    }

private:
    QProcess process_;
    bool locked_ = false;
};
