#pragma once

#include <QObject>
#include <QString>

namespace platform {

// Desktop notifications through org.freedesktop.Notifications. Posting never waits for the
// server: the call goes out asynchronously and its answer is ignored. A missing server (or no
// session bus) counts as a denied permission: the notice is dropped without a word. Bodies are
// sent as plain text escaped for servers that read markup.
class UserNotifications : public QObject {
    Q_OBJECT
public:
    static UserNotifications& shared();
    // On the session bus.
    explicit UserNotifications(QObject* parent = nullptr);
    // On the already connected bus registered under `connectionName` (tests use a private bus).
    UserNotifications(const QString& connectionName, QObject* parent);

    // Shows `body` under `title`, as from the application "Tovan".
    void post(const QString& title, const QString& body);

    // "<" ">" and "&" as entities: many servers parse a subset of HTML in bodies.
    static QString escapedBody(const QString& body);

private:
    QString connectionName_;
};

} // namespace platform
