/*
 * Turns a history item into the URL of a local file. source() copies out the fields that the
 * item's type needs, and url() works from that copy alone: file items, and images without stored
 * bytes, resolve to a file that already exists, while other content is written into the folder
 * that directory() gives for the use. A file already present under the item's name is returned
 * without comparing its contents, so discard() has to run when the text or image changes, or the
 * old contents are handed out again.
 */
#include "Marbletab/Services/TempFileWriter.h"

#include "Marbletab/Models/FileReference.h"
#include "Marbletab/Services/MountSnapshot.h"
#include "Platform/AtomicFileWriter.h"
#include "Platform/ImageDecodeBudget.h"
#include "Platform/Logging.h"
#include "Platform/PasteboardImage.h"
#include "Platform/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>

TOVAN_LOGGING_CATEGORY(lcTempFile, "TempFileWriter")

namespace {

const QString folderName = QStringLiteral("Marbletab-QL");
const QString previewFolderName = QStringLiteral("Preview");

// The writers and removeFiles() both build their names from this one spelling of the id; if they
// differed, written files could be left behind.
QString baseName(const QUuid& itemID)
{
    return itemID.toString(QUuid::WithoutBraces).toUpper();
}

QString fileName(const QUuid& itemID, const char* extension)
{
    return baseName(itemID) + QLatin1Char('.') + QLatin1String(extension);
}

// Unlinks the item's files in one of our folders (links themselves, never what they point to).
void removeFiles(const std::optional<QString>& folder, const QUuid& itemID)
{
    // Without a usable folder there is nothing to remove.
    if (!folder)
        return;
    const QDir dir(*folder);
    // The wildcard takes whatever extension was written, since an item can have both an .rtf and a
    // .txt. System makes the listing include links whose target is gone.
    const QStringList names
        = dir.entryList({baseName(itemID) + QStringLiteral(".*")}, QDir::Files | QDir::System | QDir::Hidden);
    for (const QString& name : names)
        QFile::remove(dir.filePath(name));
}

// A file we may reuse: a regular file, not a link someone planted.
bool isReusableFile(const QString& path)
{
    const QFileInfo info(path);
    // exists() and isFile() follow links, so a link to a regular file passes both; only the last
    // test turns it down.
    return info.exists() && info.isFile() && !info.isSymLink();
}

} // namespace

// Hand-outs go into the root folder itself and previews into a folder below it, which is why
// removing the root takes both.
std::optional<QString> TempFileWriter::directory(Use use)
{
    const std::optional<QString> root = platform::Paths::privateRuntimeSubdirectory(folderName);
    if (!root || use == Use::handOut)
        return root;
    const QString preview = QDir(*root).filePath(previewFolderName);
    // A preview folder that can't be had gives nothing rather than the root, which would mix
    // preview copies with files handed to other applications.
    if (!platform::Paths::ensurePrivateDirectory(preview))
        return std::nullopt;
    return preview;
}

TempFileWriter::Source TempFileWriter::source(const ClipboardItem& item)
{
    Source source;
    source.id = item.id();
    source.type = contentTypeOrText(item.contentTypeRaw());
    switch (source.type) {
    case ContentType::image:
        source.imageData = item.imageData();
        // The file is consulted only when no bytes are stored; url() makes the same distinction by
        // testing imageData.
        if (!source.imageData)
            source.fileURL = item.fileURL();
        break;
    case ContentType::file:
        source.fileURL = item.fileURL();
        break;
    case ContentType::text:
    case ContentType::code:
    case ContentType::url:
    case ContentType::email:
    case ContentType::phone:
    case ContentType::color:
        // Both forms are kept, because writeText() falls back to the plain text when the RTF can't
        // be written.
        source.rtfData = item.rtfData();
        source.text = item.content();
        break;
    }
    return source;
}

std::optional<QUrl> TempFileWriter::url(const Source& source, Use use)
{
    // Decided before directory() is called, so an item that has its own file needs no folder of
    // ours. Past this point an image has its bytes, and writeImage() relies on that when it
    // dereferences them.
    if (source.type == ContentType::file || (source.type == ContentType::image && !source.imageData))
        return existingFileURL(source);
    const std::optional<QString> folder = directory(use);
    if (!folder)
        return std::nullopt;
    return source.type == ContentType::image ? writeImage(source, *folder) : writeText(source, *folder);
}

void TempFileWriter::discard(const QUuid& itemID)
{
    removeFiles(directory(Use::handOut), itemID);
    discardPreview(itemID);
}

void TempFileWriter::discardPreview(const QUuid& itemID)
{
    removeFiles(directory(Use::preview), itemID);
}

std::optional<QUrl> TempFileWriter::existingFileURL(const Source& source)
{
    // Resolved against the mount points known at this moment; any outcome but ok yields no URL.
    const auto resolved = FileReference::resolve(source.fileURL, MountSnapshot::current());
    if (resolved.kind == FileReference::Resolved::Kind::ok)
        return resolved.url;
    return std::nullopt;
}

std::optional<QUrl> TempFileWriter::writeImage(const Source& source, const QString& folder)
{
    const auto& data = source.imageData;
    // Both ways of writing below share this one name, so the reuse check finds the file whichever
    // of them made it.
    const QString target = QDir(folder).filePath(fileName(source.id, "png"));
    if (isReusableFile(target)) {
        qCInfo(lcTempFile).noquote() << "writeImage: cached file exists at" << target;
        return QUrl::fromLocalFile(target);
    }
    qCInfo(lcTempFile).noquote() << "writeImage: writing" << data->size() << "bytes to" << target;

    // A PNG is written as it is: decoding it would cost its full size in memory for nothing.
    const QImage image = platform::PasteboardImage::isPNGData(*data) ? QImage() : platform::ImageDecodeBudget::fromData(*data);
    // Null covers two cases: PNG data that was deliberately not decoded, and data that could not
    // be decoded. Both go on to the raw write.
    if (image.isNull()) {
        qCInfo(lcTempFile) << "writeImage: PNG or not decodable; writing the stored bytes";
    } else {
        const auto error = platform::AtomicFileWriter::write(target, [&](QIODevice& device) {
            QImageWriter writer(&device, "png");
            return writer.write(image);
        });
        // write() returns an error or nothing, so an empty result means success. After an error
        // control falls through to the raw write, which uses the same target.
        if (!error) {
            qCInfo(lcTempFile).noquote() << "writeImage: PNG written" << QStringLiteral("%1x%2").arg(image.width()).arg(image.height());
            return QUrl::fromLocalFile(target);
        }
        qCInfo(lcTempFile) << "writeImage: writing the PNG failed";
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

std::optional<QUrl> TempFileWriter::writeText(const Source& source, const QString& folder)
{
    // RTF is preferred when the item has it. Only a failed write leads on to the .txt below, so
    // the caller still gets the words without their formatting.
    if (const auto& rtf = source.rtfData) {
        const QString target = QDir(folder).filePath(fileName(source.id, "rtf"));
        if (isReusableFile(target))
            return QUrl::fromLocalFile(target);
        const auto error = platform::AtomicFileWriter::write(target, *rtf);
        if (!error)
            return QUrl::fromLocalFile(target);
        qCInfo(lcTempFile).noquote() << QStringLiteral("writeText: rtf write failed (%1); falling back to txt").arg(*error);
    }
    const QString target = QDir(folder).filePath(fileName(source.id, "txt"));
    if (isReusableFile(target))
        return QUrl::fromLocalFile(target);
    const QByteArray utf8 = source.text.toUtf8();
    // A value here is an error, so the true branch is the failure.
    if (platform::AtomicFileWriter::write(target, utf8))
        return std::nullopt;
    return QUrl::fromLocalFile(target);
}

void TempFileWriter::cleanup()
{
    // Only a real directory of ours is emptied; removeRecursively unlinks symlinks without
    // following them.
    const auto dir = directory();
    // The default use names the root folder, so the preview subfolder goes with it. The ownership
    // check comes before the recursive removal because that removal can't be undone.
    if (!dir || !platform::Paths::isOwnedRealDirectory(*dir))
        return;
    QDir(*dir).removeRecursively();
}
