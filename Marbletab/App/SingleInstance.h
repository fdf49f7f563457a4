#pragma once

#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;
class QLockFile;

// One Tovan per user. The first launch holds a lock file and listens on a local socket, both in
// the private runtime folder (0700, ours); a later launch connects to it, asks the running one to
// reopen and then exits. The socket carries no data anyone could send us but a wake-up.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Role {
        primary,      // this process is the instance; reopenRequested() tells of later launches
        secondary,    // another instance runs; call handOver()
        unavailable,  // no private folder or lock: run unguarded
    };

    // `directory`: the private folder to use; empty for the private runtime folder.
    explicit SingleInstance(QString directory = {}, QObject* parent = nullptr);
    ~SingleInstance() override;

    Role claim();
    // Secondary: wakes the running instance. Waits at most `timeoutMs` (it may still be starting);
    // false when it could not be reached.
    bool handOver(int timeoutMs = 3000);

    QString socketPath() const;

Q_SIGNALS:
    void reopenRequested();

private:
    QString directory_;
    std::unique_ptr<QLockFile> lock_;
    QLocalServer* server_ = nullptr;
};
