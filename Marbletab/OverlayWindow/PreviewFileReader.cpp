#include "Marbletab/OverlayWindow/PreviewFileReader.h"

#include "Platform/ImageDecodeBudget.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QStringDecoder>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Content = PreviewFileReader::Content;

Content describe(const QString& path, const struct stat* info)
{
    Content content;
    content.kind = Content::Kind::file;
    content.path = path;
    content.fileName = QFileInfo(path).fileName();
    content.exists = info != nullptr;
    if (info) {
        content.isFolder = S_ISDIR(info->st_mode);
        if (S_ISREG(info->st_mode))
            content.size = qint64(info->st_size);
    }
    return content;
}

std::optional<QImage> readImage(QFile& file, qint64 fileSize, const QSize& bound)
{
    if (fileSize > PreviewFileReader::kImageFileLimit)
        return std::nullopt;
    QImageReader reader(&file);
    reader.setAutoTransform(true);
    QImage image = platform::ImageDecodeBudget::readScaled(reader, bound);
    if (image.isNull())
        return std::nullopt;
    return image;
}

QString readText(QFile& file, bool* truncated)
{
    const QByteArray bytes = file.read(PreviewFileReader::kTextByteLimit + 1);
    *truncated = bytes.size() > PreviewFileReader::kTextByteLimit;
    QStringDecoder decoder(QStringDecoder::Utf8);
    return decoder(bytes.left(PreviewFileReader::kTextByteLimit));
}

} // namespace

PreviewFileReader::Content PreviewFileReader::read(const QString& path, Mode mode, const QSize& imageBound)
{
    if (path.isEmpty())
        return describe(path, nullptr);
    // Opened without blocking (a FIFO would wait for a writer) and checked on the open file, so
    // it cannot be swapped for something else between the check and the read.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat info {};
    if (fd < 0) {
        if (::stat(QFile::encodeName(path).constData(), &info) == 0)
            return describe(path, &info);
        return describe(path, nullptr);
    }
    const bool known = ::fstat(fd, &info) == 0;
    if (!known || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return describe(path, known ? &info : nullptr);
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return describe(path, &info);
    }

    Content content = describe(path, &info);
    if (mode == Mode::text) {
        content.kind = Content::Kind::text;
        content.text = readText(file, &content.truncated);
    } else if (std::optional<QImage> image = readImage(file, qint64(info.st_size), imageBound)) {
        content.kind = Content::Kind::image;
        content.image = std::move(*image);
    }
    return content;
}
