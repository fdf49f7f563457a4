/*
 * Sends one asynchronous D-Bus call and reports only its failure. A watcher holds the pending
 * call, passes an error's name to the callback and then deletes itself; a successful reply is
 * discarded silently.
 */
#include "Platform/DesktopBusCall.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>

namespace platform {

namespace {
constexpr int callTimeoutMs = 5000;
} // namespace

bool callDesktopService(const QString& connectionName, const QString& service, const QString& path,
                        const QString& method, const QVariantList& arguments, QObject* context,
                        std::function<void(const QString& errorName)> failed)
{
    QDBusConnection bus = connectionName.isEmpty() ? QDBusConnection::sessionBus() : QDBusConnection(connectionName);
    if (!bus.isConnected())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, service, method);
    call.setArguments(arguments);
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, callTimeoutMs), context);
    // Without a context the watcher has no parent and is its own receiver, living until the reply
    // or the 5000 ms timeout. With one, destroying the context destroys the watcher too.
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context ? context : watcher,
                     [failed = std::move(failed)](QDBusPendingCallWatcher* finished) {
                         finished->deleteLater();
                         if (finished->isError() && failed)
                             failed(finished->error().name());
                     });
    return true;
}

} // namespace platform
