// The file side of a history row: symbols by extension, file descriptions and image headers.
// Everything here may run on any thread and opens nothing but regular files and folders.
#include "Marbletab/Views/Rows/ClipboardItemRow.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QImageReader>
#include <QLocale>
#include <QMimeDatabase>
#include <QUrl>

namespace {

// The largest image file whose header is read for its pixel size.
constexpr qint64 kMaxHeaderFileBytes = 512LL * 1024 * 1024;

QString localPath(const QString& location)
{
    if (location.startsWith(u"file://")) {
        const QUrl url(location, QUrl::StrictMode);
        return url.isValid() && url.isLocalFile() ? url.toLocalFile() : QString();
    }
    return location;
}

QString withCapital(QString text)
{
    if (!text.isEmpty())
        text[0] = text.at(0).toUpper();
    return text;
}

} // namespace

QString ClipboardItemRow::pathExtension(const QString& path)
{
    // Trailing slashes go first, so "/a/Foo.app/" and "/a/Foo.app" both give "app". The size check
    // keeps at least one character, so "/" does not become an empty view.
    QStringView name(path);
    while (name.size() > 1 && name.endsWith(u'/'))
        name.chop(1);
    name = name.mid(name.lastIndexOf(u'/') + 1);
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot <= 0) // no dot, or only a leading one (".bashrc")
        return {};
    return name.mid(dot + 1).toString().toLower();
}

// The directory test comes before the extension, so a folder named "Foo.app" gets "folder";
// "app.dashed" is reached only when isDirectory is false. An absent path has an empty extension
// and falls through to "doc".
QString ClipboardItemRow::glyph(const std::optional<QString>& path, bool isDirectory)
{
    if (isDirectory)
        return QStringLiteral("folder");
    const QString ext = path ? pathExtension(*path) : QString();
    if (ext == u"app")
        return QStringLiteral("app.dashed");
    static const QSet<QString> documents{"rtf", "rtfd", "doc", "docx", "odt", "pages", "txt", "md"};
    if (documents.contains(ext))
        return QStringLiteral("doc.richtext");
    static const QSet<QString> archives{"zip", "zipx", "gz", "tar", "tgz", "7z", "rar", "bz2", "xz", "dmg"};
    if (archives.contains(ext))
        return QStringLiteral("doc.zipper");
    return QStringLiteral("doc");
}

// A path that does not exist, including a link whose target is gone, still returns state ok, with
// the kind "File", a symbol chosen from its name and no detail.
ClipboardItemRow::FileRowInfo ClipboardItemRow::readFileInfo(const QString& path)
{
    const QFileInfo info(path);
    FileRowInfo result;
    result.state = RowFileState::ok;
    if (!info.exists()) {
        result.kind = QStringLiteral("File");
        result.glyph = glyph(path, false);
        return result;
    }
    const bool directory = info.isDir();
    const bool regular = info.isFile();
    // Content sniffing opens the file: only for regular files, never for a FIFO or a device.
    const QMimeDatabase mimeTypes;
    const QString description =
        mimeTypes.mimeTypeForFile(info, regular ? QMimeDatabase::MatchDefault : QMimeDatabase::MatchExtension).comment();
    result.kind = description.isEmpty() ? (directory ? QStringLiteral("Folder") : QStringLiteral("File"))
                                        : withCapital(description);
    if (directory) {
        // An unreadable folder keeps its detail absent, which differs from the "0 items" of an
        // empty one.
        if (QDir(path).isReadable()) {
            qint64 count = 0;
            // Counts direct children only and does not descend. Hidden and system entries are
            // included, so a folder holding just ".bashrc" reads "1 item".
            QDirIterator entries(path, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
            while (entries.hasNext()) {
                entries.next();
                ++count;
            }
            result.detail = QString::number(count) + (count == 1 ? QStringLiteral(" item") : QStringLiteral(" items"));
        }
    } else if (regular) {
        // SI units step by 1000 with one decimal: 1,500,000 bytes reads "1.5 MB" in an English
        // locale.
        result.detail = QLocale().formattedDataSize(info.size(), 1, QLocale::DataSizeSIFormat);
    }
    result.glyph = glyph(path, directory);
    return result;
}

std::unique_ptr<DeadlineFile> ClipboardItemRow::regularFile(const std::optional<QString>& location, qint64 maxBytes,
                                                             DeadlineFile::Clock::duration allowed)
{
    if (!location || location->isEmpty())
        return nullptr;
    const QString path = localPath(*location);
    if (path.isEmpty())
        return nullptr;
    RegularFile::Probe probe;
    std::unique_ptr<DeadlineFile> file = DeadlineFile::open(path, DeadlineFile::Budget(allowed), &probe);
    // A file of exactly maxBytes is accepted. On the early return the unique_ptr releases the file
    // that was just opened.
    if (!file || probe.size > maxBytes)
        return nullptr;
    return file;
}

std::optional<QString> ClipboardItemRow::imagePixelSize(const std::optional<QByteArray>& data,
                                                        const std::optional<QString>& fileURL)
{
    QSize size;
    bool fromFile = false;
    // The reader only borrows the device, so the file is declared in the enclosing condition and
    // outlives it.
    if (const auto file = regularFile(fileURL, kMaxHeaderFileBytes)) {
        QImageReader reader(file.get());
        if (reader.canRead()) {
            fromFile = true;
            size = reader.size();
        }
    }
    // Once the file's format is recognised its answer is final, even if the size turns out
    // invalid. The bytes are tried only when the file could not be opened or read as an image.
    if (!fromFile && data) {
        QBuffer buffer;
        buffer.setData(*data);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        size = reader.size();
    }
    // A default QSize is -1 by -1 and so invalid, which covers both no usable source and a header
    // that gives no size.
    if (!size.isValid())
        return std::nullopt;
    return QString::number(size.width()) + QChar(0x00D7) + QString::number(size.height());
}
