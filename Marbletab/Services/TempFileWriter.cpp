#include "Marbletab/Services/TempFileWriter.h"

#include "Marbletab/Models/FileReference.h"
#include "Marbletab/Services/MountSnapshot.h"
#include "Platform/AtomicFileWriter.h"
#include "Platform/ImageDecodeBudget.h"
#include "Platform/Logging.h"
#include "Platform/PasteboardImage.h"
#include "Platform/Paths.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>

TOVAN_LOGGING_CATEGORY(lcTempFile, "TempFileWriter")

namespace {

const QString folderName = QStringLiteral("Marbletab-QL");

QString fileName(const ClipboardItem& item, const char* extension)
{
    return item.id().toString(QUuid::WithoutBraces).toUpper() + QLatin1Char('.') + QLatin1String(extension);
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

std::optional<QUrl> TempFileWriter::url(const ClipboardItem& item)
{
    switch (contentTypeOrText(item.contentTypeRaw())) {
    case ContentType::image:
        return item.imageData() ? writeImage(item) : existingFileURL(item);
    case ContentType::file:
        return existingFileURL(item);
    default:
        return writeText(item);
    }
}

std::optional<QUrl> TempFileWriter::existingFileURL(const ClipboardItem& item)
{
    const auto resolved = FileReference::resolve(item.fileURL(), MountSnapshot::current());
    if (resolved.kind == FileReference::Resolved::Kind::ok)
        return resolved.url;
    return std::nullopt;
}

std::optional<QUrl> TempFileWriter::writeImage(const ClipboardItem& item)
{
    const auto data = item.imageData();
    const QString idText = item.id().toString(QUuid::WithoutBraces).toUpper();
    if (!data) {
        qCInfo(lcTempFile).noquote() << "writeImage: item.imageData is nil for" << idText;
        return std::nullopt;
    }
    const auto dir = directory();
    if (!dir)
        return std::nullopt;
    const QString target = QDir(*dir).filePath(fileName(item, "png"));
    if (isReusableFile(target)) {
        qCInfo(lcTempFile).noquote() << "writeImage: cached file exists at" << target;
        return QUrl::fromLocalFile(target);
    }
    qCInfo(lcTempFile).noquote() << "writeImage: writing" << data->size() << "bytes to" << target;

    // A PNG is written as it is: decoding it would cost its full size in memory for nothing.
    const QImage image = platform::PasteboardImage::isPNGData(*data) ? QImage() : platform::ImageDecodeBudget::fromData(*data);
    if (image.isNull()) {
        qCInfo(lcTempFile) << "writeImage: PNG or not decodable; writing the stored bytes";
    } else {
        const auto error = platform::AtomicFileWriter::write(target, [&](QIODevice& device) {
            QImageWriter writer(&device, "png");
            return writer.write(image);
        });
        if (!error) {
            qCInfo(lcTempFile).noquote() << "writeImage: PNG written" << QStringLiteral("%1x%2").arg(image.width()).arg(image.height());
            return QUrl::fromLocalFile(target);
        }
        qCInfo(lcTempFile) << "writeImage: CGImageDestinationFinalize failed";
    }
    // The stored bytes as they are, still atomic and private.
    const auto error = platform::AtomicFileWriter::write(target, *data);
    if (error) {
        qCInfo(lcTempFile).noquote() << "writeImage: raw fallback failed:" << *error;
        return std::nullopt;
    }
    qCInfo(lcTempFile).noquote() << "writeImage: raw fallback wrote to" << target;
    return QUrl::fromLocalFile(target);
}

std::optional<QUrl> TempFileWriter::writeText(const ClipboardItem& item)
{
    const auto dir = directory();
    if (!dir)
        return std::nullopt;
    if (const auto rtf = item.rtfData()) {
        const QString target = QDir(*dir).filePath(fileName(item, "rtf"));
        if (isReusableFile(target))
            return QUrl::fromLocalFile(target);
        const auto error = platform::AtomicFileWriter::write(target, *rtf);
        if (!error)
            return QUrl::fromLocalFile(target);
        qCInfo(lcTempFile).noquote() << QStringLiteral("writeText: rtf write failed (%1); falling back to txt").arg(*error);
    }
    const QString target = QDir(*dir).filePath(fileName(item, "txt"));
    if (isReusableFile(target))
        return QUrl::fromLocalFile(target);
    const QByteArray utf8 = item.content().toUtf8();
    if (platform::AtomicFileWriter::write(target, utf8))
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
