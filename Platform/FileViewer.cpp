#include "Platform/FileViewer.h"

#include "Platform/Logging.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QFileInfo>

TOVAN_LOGGING_CATEGORY(lcFileViewer, "FileViewer")

namespace platform {

namespace {
const QString service = QStringLiteral("org.freedesktop.FileManager1");
const QString path = QStringLiteral("/org/freedesktop/FileManager1");
constexpr int callTimeoutMs = 5000;
} // namespace

void FileViewer::reveal(const QUrl& fileURL)
{
    reveal(fileURL, QString(), [](const QUrl& folder) { QDesktopServices::openUrl(folder); });
}

void FileViewer::reveal(const QUrl& fileURL, const QString& connectionName,
                        std::function<void(const QUrl& folder)> openFolder)
{
    const QUrl folder = QUrl::fromLocalFile(QFileInfo(fileURL.toLocalFile()).absolutePath());
    QDBusConnection bus = connectionName.isEmpty() ? QDBusConnection::sessionBus() : QDBusConnection(connectionName);
    if (!bus.isConnected()) {
        openFolder(folder);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, service, QStringLiteral("ShowItems"));
    call << QStringList{fileURL.toString(QUrl::FullyEncoded)} << QString();
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, callTimeoutMs));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [folder, openFolder = std::move(openFolder)](QDBusPendingCallWatcher* finished) {
                         finished->deleteLater();
                         if (!finished->isError())
                             return;
                         qCDebug(lcFileViewer) << "No file manager answered:" << finished->error().name();
                         openFolder(folder);
                     });
}

} // namespace platform
