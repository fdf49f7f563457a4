#pragma once

#include <QMessageBox>
#include <QObject>
#include <QPointer>

#include <memory>

// The software-update hook. Tovan updates with the system's package manager (or a new build):
// there is no feed, nothing is downloaded or run, and nothing polls. "Check for Updates…" says so.
class UpdaterController : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool canCheckForUpdates READ canCheckForUpdates NOTIFY canCheckForUpdatesChanged)
public:
    // Created by the launch; touching it the first time creates it.
    static UpdaterController& shared();
    explicit UpdaterController(QObject* parent = nullptr);

    // False until the next turn of the event loop after creation, then true.
    bool canCheckForUpdates() const { return canCheckForUpdates_; }

    // "Check for Updates…": shows where updates come from (one message at a time, not modal),
    // over `window` when one is given.
    void checkForUpdates(QWidget* window = nullptr);
    QMessageBox* message() const { return message_; }

    static std::unique_ptr<QMessageBox> makeMessage();

Q_SIGNALS:
    void canCheckForUpdatesChanged(bool canCheck);

private:
    bool canCheckForUpdates_ = false;
    QPointer<QMessageBox> message_;
};
