#pragma once

#include <QObject>
#include <QString>

#include <functional>

namespace platform {

// Desktop notifications through org.freedesktop.Notifications. Posting never waits for the
// server: the call goes out asynchronously. A missing server (bare window managers run none) or
// no session bus leaves the notice undelivered, which the caller may learn to show it another
// way. Bodies are sent as plain text escaped for servers that read markup.
class UserNotifications : public QObject {
    Q_OBJECT
public:
    static UserNotifications& shared();
    // On the session bus.
    explicit UserNotifications(QObject* parent = nullptr);
    // On the already connected bus registered under `connectionName` (tests use a private bus).
    UserNotifications(const QString& connectionName, QObject* parent);

    // Shows `body` under `title`, as from the application "Tovan". `undelivered` runs (on the
    // main thread, after post() returned) when no server took the notice.
    void post(const QString& title, const QString& body, std::function<void()> undelivered = {});

    // "<" ">" and "&" as entities: many servers parse a subset of HTML in bodies.
    static QString escapedBody(const QString& body);

private:
    QString connectionName_;
};

} // namespace platform
