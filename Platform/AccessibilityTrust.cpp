/*
 * Reads the session's accessibility flag over D-Bus and turns it on, both without blocking: the
 * two functions share one property call, which the reader sends with a deadline and a callback,
 * and the writer completes with a value and sends without expecting an answer.
 */
#include "Platform/AccessibilityTrust.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QPointer>
#include <QTimer>

namespace platform::AccessibilityTrust {

namespace {

constexpr int kTimeoutMs = 2000;

QDBusMessage statusCall(const QString& method)
{
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                                       QStringLiteral("org.freedesktop.DBus.Properties"), method);
    call << QStringLiteral("org.a11y.Status") << QStringLiteral("IsEnabled");
    return call;
}

} // namespace

void query(QObject* context, std::function<void(bool)> done)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        // Deferred to the event loop so that `done` never runs inside query() itself, just as with
        // a real reply.
        QTimer::singleShot(0, context, [done = std::move(done)] { done(false); });
        return;
    }
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(statusCall(QStringLiteral("Get")), kTimeoutMs), context);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context,
                     [done = std::move(done)](QDBusPendingCallWatcher* finished) {
                         finished->deleteLater();
                         const QDBusPendingReply<QDBusVariant> reply = *finished;
                         done(!reply.isError() && reply.value().variant().toBool());
                     });
}

void requestTrust()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    QDBusMessage call = statusCall(QStringLiteral("Set"));
    // Set takes the new value as a third argument, and its signature asks for a variant, not a
    // bare bool.
    call << QVariant::fromValue(QDBusVariant(true));
    bus.send(call);
}

} // namespace platform::AccessibilityTrust
