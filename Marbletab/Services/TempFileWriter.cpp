#include "Marbletab/Services/TempFileWriter.h"

#include "Marbletab/Models/FileReference.h"
#include "Marbletab/Services/MountSnapshot.h"
#include "Platform/Logging.h"
#include "Platform/Paths.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QSaveFile>

TOVAN_LOGGING_CATEGORY(lcTempFile, "TempFileWriter")

namespace {

const QString folderName = QStringLiteral("Marbletab-QL");

QString fileName(const QUuid& id, const char* extension)
{
    return id.toString(QUuid::WithoutBraces).toUpper() + QLatin1Char('.') + QLatin1String(extension);
}

// Writes the bytes atomically as a 0600 file; the error text on failure.
std::optional<QString> writeAtomically(const QString& path, const std::function<bool(QIODevice&)>& body)
{
    // QSaveFile would write through a symlink to its target: drop a planted link first.
    if (QFileInfo(path).isSymLink())
        QFile::remove(path);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (!body(file)) {
        file.cancelWriting();
        return file.errorString().isEmpty() ? QStringLiteral("write failed") : file.errorString();
    }
    if (!file.commit())
        return file.errorString();
    return std::nullopt;
}

// A file we may reuse: a regular file, not a link someone planted.
bool isReusableFile(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() && info.isFile() && !info.isSymLink();
}

} // namespace

std::optional<QString> TempFileWriter::directory()
{
    return platform::Paths::privateRuntimeSubdirectory(folderName);
}

TempFileWriter::Source TempFileWriter::source(const ClipboardItem& item)
{
    Source source;
    source.id = item.id();
    source.type = contentTypeOrText(item.contentTypeRaw());
    switch (source.type) {
    case ContentType::image:
        source.imageData = item.imageData();
        if (!source.imageData)
            source.fileURL = item.fileURL();
        break;
    case ContentType::file:
        source.fileURL = item.fileURL();
        break;
    default:
        source.rtfData = item.rtfData();
        source.text = item.content();
        break;
    }
    return source;
}

std::optional<QUrl> TempFileWriter::url(const Source& source)
{
    switch (source.type) {
    case ContentType::image:
        return source.imageData ? writeImage(source) : existingFileURL(source);
    case ContentType::file:
        return existingFileURL(source);
    default:
        return writeText(source);
    }
}

std::optional<QUrl> TempFileWriter::existingFileURL(const Source& source)
{
    const auto resolved = FileReference::resolve(source.fileURL, MountSnapshot::current());
    if (resolved.kind == FileReference::Resolved::Kind::ok)
        return resolved.url;
    return std::nullopt;
}

std::optional<QUrl> TempFileWriter::writeImage(const Source& source)
{
    const QByteArray& data = *source.imageData;
    const auto dir = directory();
    if (!dir)
        return std::nullopt;
    // Named by what the bytes are (only their header is read); ".png" when that cannot be told.
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    const QByteArray format = QImageReader::imageFormat(&buffer);
    const QString target = QDir(*dir).filePath(fileName(source.id, format.isEmpty() ? "png" : format.constData()));
    if (isReusableFile(target))
        return QUrl::fromLocalFile(target);
    if (const auto error = writeAtomically(target, [&](QIODevice& device) { return device.write(data) == data.size(); })) {
        qCInfo(lcTempFile).noquote() << "writeImage: write failed:" << *error;
        return std::nullopt;
    }
    return QUrl::fromLocalFile(target);
}

std::optional<QUrl> TempFileWriter::writeText(const Source& source)
{
    const auto dir = directory();
    if (!dir)
        return std::nullopt;
    if (const auto& rtf = source.rtfData) {
        const QString target = QDir(*dir).filePath(fileName(source.id, "rtf"));
        if (isReusableFile(target))
            return QUrl::fromLocalFile(target);
        const auto error = writeAtomically(target, [&](QIODevice& device) { return device.write(*rtf) == rtf->size(); });
        if (!error)
            return QUrl::fromLocalFile(target);
        qCInfo(lcTempFile).noquote() << QStringLiteral("writeText: rtf write failed (%1); falling back to txt").arg(*error);
    }
    const QString target = QDir(*dir).filePath(fileName(source.id, "txt"));
    if (isReusableFile(target))
        return QUrl::fromLocalFile(target);
    const QByteArray utf8 = source.text.toUtf8();
    if (writeAtomically(target, [&](QIODevice& device) { return device.write(utf8) == utf8.size(); }))
        return std::nullopt;
    return QUrl::fromLocalFile(target);
}

void TempFileWriter::cleanup()
{
    // Only a real directory of ours is emptied; removeRecursively unlinks symlinks without
    // following them.
    const auto dir = directory();
    if (!dir || !platform::Paths::isOwnedRealDirectory(*dir))
        return;
    QDir(*dir).removeRecursively();
}
