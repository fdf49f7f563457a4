/*
 * Asks the file manager over D-Bus to show one file, and merely logs a failure at debug level.
 */
#include "Platform/FileViewer.h"

#include "Platform/DesktopBusCall.h"
#include "Platform/Logging.h"

TOVAN_LOGGING_CATEGORY(lcFileViewer, "FileViewer")

namespace platform {

void FileViewer::reveal(const QUrl& fileURL)
{
    reveal(fileURL, QString());
}

void FileViewer::reveal(const QUrl& fileURL, const QString& connectionName)
{
    // ShowItems takes a list of URIs, so the file goes out as a list of one, percent-encoded: a
    // space becomes %20.
    callDesktopService(connectionName, QStringLiteral("org.freedesktop.FileManager1"),
                       QStringLiteral("/org/freedesktop/FileManager1"), QStringLiteral("ShowItems"),
                       {QStringList{fileURL.toString(QUrl::FullyEncoded)}, QString()}, nullptr,
                       [](const QString& error) { qCDebug(lcFileViewer) << "No file manager showed the file:" << error; });
}

} // namespace platform
