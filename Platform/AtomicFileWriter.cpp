#include "Platform/AtomicFileWriter.h"

#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstring>

#include <unistd.h>

namespace platform {
namespace {

QString errorText(const QSaveFile& file)
{
    return file.errorString().isEmpty() || file.error() == QFileDevice::NoError ? QStringLiteral("write failed")
                                                                               : file.errorString();
}

} // namespace

std::optional<QString> AtomicFileWriter::write(const QString& path, const QByteArray& bytes,
                                               QFileDevice::Permissions permissions)
{
    return write(
        path, [&](QIODevice& device) { return device.write(bytes) == bytes.size(); }, permissions);
}

std::optional<QString> AtomicFileWriter::write(const QString& path, const Body& body,
                                               QFileDevice::Permissions permissions)
{
    // QSaveFile would write through a symlink to its target: drop a planted link first.
    if (QFileInfo(path).isSymLink())
        QFile::remove(path);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    file.setPermissions(permissions);
    // A buffered write "succeeds" into memory; the disk's refusal shows at the flush. QSaveFile
    // alone renames even then, so every step is checked here.
    if (!body(file) || !file.flush() || file.error() != QFileDevice::NoError) {
        const QString error = errorText(file);
        file.cancelWriting();
        return error;
    }
    // Some file systems report a full disk only when the data is synced.
    if (::fsync(file.handle()) != 0 && errno != EINVAL && errno != EROFS) {
        const QString error = QString::fromLocal8Bit(std::strerror(errno));
        file.cancelWriting();
        return error;
    }
    if (!file.commit())
        return errorText(file);
    return std::nullopt;
}

} // namespace platform
