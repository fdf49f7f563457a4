#include "Platform/UserNotifications.h"

#include "Platform/Logging.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QVariantMap>

TOVAN_LOGGING_CATEGORY(lcUserNotifications, "UserNotifications")

namespace platform {

namespace {
const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString path = QStringLiteral("/org/freedesktop/Notifications");
constexpr int callTimeoutMs = 5000;
} // namespace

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

void UserNotifications::post(const QString& title, const QString& body, std::function<void()> undelivered)
{
    QDBusConnection bus = connectionName_.isEmpty() ? QDBusConnection::sessionBus() : QDBusConnection(connectionName_);
    if (!bus.isConnected()) {
        if (undelivered)
            QMetaObject::invokeMethod(this, std::move(undelivered), Qt::QueuedConnection);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, service, QStringLiteral("Notify"));
    // app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout (server's default)
    call << QStringLiteral("Tovan") << uint(0) << QString() << title << escapedBody(body) << QStringList()
         << QVariantMap() << int(-1);
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, callTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [undelivered = std::move(undelivered)](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                if (!finished->isError())
                    return;
                // No server (or one that refuses): the caller may show the notice its own way.
                qCDebug(lcUserNotifications) << "Notification not shown:" << finished->error().name();
                if (undelivered)
                    undelivered();
            });
}

QString UserNotifications::escapedBody(const QString& body)
{
    QString escaped;
    escaped.reserve(body.size());
    for (const QChar c : body) {
        if (c == QLatin1Char('&'))
            escaped += QLatin1String("&amp;");
        else if (c == QLatin1Char('<'))
            escaped += QLatin1String("&lt;");
        else if (c == QLatin1Char('>'))
            escaped += QLatin1String("&gt;");
        else
            escaped += c;
    }
    return escaped;
}

} // namespace platform
