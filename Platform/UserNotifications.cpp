#include "Platform/UserNotifications.h"

namespace platform {

UserNotifications& UserNotifications::shared()
{
    static auto* instance = new UserNotifications;
    return *instance;
}

UserNotifications::UserNotifications(QObject* parent) : QObject(parent) {}

UserNotifications::UserNotifications(const QString& connectionName, QObject* parent)
    : QObject(parent), connectionName_(connectionName)
{
}

void UserNotifications::post(const QString&, const QString&) {}

QString UserNotifications::escapedBody(const QString& body)
{
    return body.toHtmlEscaped();
}

} // namespace platform
