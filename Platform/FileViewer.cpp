#include "Platform/FileViewer.h"

#include "Platform/Logging.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>

TOVAN_LOGGING_CATEGORY(lcFileViewer, "FileViewer")

namespace platform {

namespace {
const QString service = QStringLiteral("org.freedesktop.FileManager1");
const QString path = QStringLiteral("/org/freedesktop/FileManager1");
constexpr int callTimeoutMs = 5000;
} // namespace

void FileViewer::reveal(const QUrl& fileURL)
{
    reveal(fileURL, QString());
}

void FileViewer::reveal(const QUrl& fileURL, const QString& connectionName)
{
    QDBusConnection bus = connectionName.isEmpty() ? QDBusConnection::sessionBus() : QDBusConnection(connectionName);
    if (!bus.isConnected())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, service, QStringLiteral("ShowItems"));
    call << QStringList{fileURL.toString(QUrl::FullyEncoded)} << QString();
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, callTimeoutMs));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [](QDBusPendingCallWatcher* finished) {
        finished->deleteLater();
        if (finished->isError())
            qCDebug(lcFileViewer) << "No file manager showed the file:" << finished->error().name();
    });
}

} // namespace platform
