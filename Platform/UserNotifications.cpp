/*
 * Sends a notice as one asynchronous D-Bus call and turns a failure, immediate or later, into the
 * caller's optional callback.
 */
#include "Platform/UserNotifications.h"

#include "Platform/DesktopBusCall.h"
#include "Platform/Logging.h"

#include <QVariantMap>

TOVAN_LOGGING_CATEGORY(lcUserNotifications, "UserNotifications")

namespace platform {

UserNotifications& UserNotifications::shared()
{
    // Never deleted, so no destructor runs at static teardown. The object belongs to the thread
    // that first calls this, and queued callbacks run there.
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
    // app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout (server's default)
    const QVariantList arguments{QStringLiteral("Tovan"), uint(0), QString(), title, escapedBody(body),
                                 QStringList(), QVariantMap(), int(-1)};
    // Captures a copy of the callback, so the original is still usable below after this handler
    // has been moved away.
    auto failed = [undelivered](const QString& error) {
        // No server (or one that refuses): the caller may show the notice its own way.
        qCDebug(lcUserNotifications) << "Notification not shown:" << error;
        if (undelivered)
            undelivered();
    };
    // A false return is reported through the event loop, so the callback cannot run inside post().
    if (!callDesktopService(connectionName_, QStringLiteral("org.freedesktop.Notifications"),
                            QStringLiteral("/org/freedesktop/Notifications"), QStringLiteral("Notify"), arguments,
                            this, std::move(failed))
        && undelivered)
        QMetaObject::invokeMethod(this, std::move(undelivered), Qt::QueuedConnection);
}

QString UserNotifications::escapedBody(const QString& body)
{
    // One pass over the source never escapes its own output: "a<b" becomes "a&lt;b", while an
    // existing "&lt;" becomes "&amp;lt;".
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
