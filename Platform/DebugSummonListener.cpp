/*
 * Exports one object on the session bus and runs a callback when a call to it proves to come from
 * our own Unix user. Registration puts the object up and then asks for the bus name; each incoming
 * call leads to a second question to the bus daemon, about its sender. Both questions are
 * asynchronous and their watchers are children of the listener, so destroying the listener drops
 * the answers still due.
 */
#include "Platform/DebugSummonListener.h"

#include "Platform/Logging.h"

#include <QDBusConnection>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

#include <unistd.h>

TOVAN_LOGGING_CATEGORY(lcDebugSummon, "DebugSummon")

namespace platform {

const QString DebugSummonListener::serviceName = QStringLiteral("com.kestrelworks.Tovan");
const QString DebugSummonListener::objectPath = QStringLiteral("/com/kestrelworks/Tovan/debug");
// The exported interface takes its name from the Q_CLASSINFO string in the header, not from this
// constant, so the two must stay equal.
const QString DebugSummonListener::interfaceName = QStringLiteral("com.kestrelworks.Tovan.debug");

namespace {

constexpr int kTimeoutMs = 2000;
// RequestName flag: fail rather than wait in the queue when another connection owns the name.
constexpr uint kDoNotQueue = 4;

QDBusMessage busDaemonCall(const QString& method)
{
    return QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                          QStringLiteral("org.freedesktop.DBus"), method);
}

} // namespace

DebugSummonListener::DebugSummonListener(std::function<void()> onSummon)
    : onSummon_(std::move(onSummon))
{
}

std::unique_ptr<DebugSummonListener> DebugSummonListener::registerOnSessionBus(std::function<void()> onSummon)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return nullptr;
    std::unique_ptr<DebugSummonListener> listener(new DebugSummonListener(std::move(onSummon)));
    // Only slots marked Q_SCRIPTABLE are exported, here summon. The object goes up before the name
    // is requested, so that it can already answer once the name is ours.
    if (!bus.registerObject(objectPath, listener.get(), QDBusConnection::ExportScriptableSlots))
        return nullptr;
    QDBusMessage request = busDaemonCall(QStringLiteral("RequestName"));
    request << serviceName << kDoNotQueue;
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(request, kTimeoutMs), listener.get());
    connect(watcher, &QDBusPendingCallWatcher::finished, listener.get(), [](QDBusPendingCallWatcher* finished) {
        finished->deleteLater();
        const QDBusPendingReply<uint> reply = *finished;
        // 1: primary owner; 4: already ours.
        if (reply.isError() || (reply.value() != 1 && reply.value() != 4))
            qCWarning(lcDebugSummon) << "Could not take the bus name" << serviceName;
    });
    return listener;
}

DebugSummonListener::~DebugSummonListener()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    bus.unregisterObject(objectPath);
    QDBusMessage release = busDaemonCall(QStringLiteral("ReleaseName"));
    release << serviceName;
    bus.send(release);
}

void DebugSummonListener::summon(const QDBusMessage& message)
{
    // The bus daemon vouches for the caller's user; the call itself carries nothing to trust.
    QDBusMessage ask = busDaemonCall(QStringLiteral("GetConnectionUnixUser"));
    ask << message.service();
    auto* watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(ask, kTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, sender = message.service()](QDBusPendingCallWatcher* finished) {
        finished->deleteLater();
        const QDBusPendingReply<uint> reply = *finished;
        // An error counts as a foreign user, so a caller that has left the bus or a reply that
        // takes over 2 seconds summons nothing. With our uid 1000, a reply of 1001 is refused too.
        if (reply.isError() || reply.value() != uint(::getuid())) {
            qCWarning(lcDebugSummon).noquote() << "Ignored a summon from" << sender << "(not our user)";
            return;
        }
        if (onSummon_)
            onSummon_();
    });
}

} // namespace platform
