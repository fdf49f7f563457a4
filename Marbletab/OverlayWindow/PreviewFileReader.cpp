/*
 * Builds the Content that the preview shows, starting from a description and raising it to an
 * image or a text. read() opens the path and probes it in one step, and describe() turns the probe
 * into a complete Content of kind file. Every later early return hands back that description, so a
 * failed open, an oversized picture, a missed deadline or a failed decode all end the same way.
 * fromText() needs no file and applies the same numeric limit to a string.
 */
#include "Marbletab/OverlayWindow/PreviewFileReader.h"

#include "Marbletab/Utilities/DeadlineFile.h"
#include "Platform/ImageDecodeBudget.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>
#include <QMimeDatabase>
#include <QStringDecoder>

namespace {

using Content = PreviewFileReader::Content;

Content describe(const QString& path, const RegularFile::Probe& probe)
{
    Content content;
    content.kind = Content::Kind::file;
    content.path = path;
    content.fileName = QFileInfo(path).fileName();
    content.exists = probe.exists;
    content.isFolder = probe.isFolder;
    // For anything but a regular file the size stays unset, which is how the panel knows to show
    // no size line.
    if (probe.isRegular)
        content.size = probe.size;
    return content;
}

std::optional<QImage> decodeImage(QByteArray bytes, const QSize& bound)
{
    // The buffer reads straight from `bytes` without copying, so it and the reader are locals that
    // end before the parameter does.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    QImage image = platform::ImageDecodeBudget::readScaled(reader, bound);
    if (image.isNull())
        return std::nullopt;
    return image;
}

QString readText(DeadlineFile& file, bool* truncated)
{
    // One byte more than the limit is asked for, to tell a full text from a cut one: a file of
    // 1,048,576 bytes is not marked truncated, one of 1,048,577 is.
    const QByteArray bytes = file.read(PreviewFileReader::kTextByteLimit + 1);
    *truncated = bytes.size() > PreviewFileReader::kTextByteLimit || file.ranOutOfTime();
    QStringDecoder decoder(QStringDecoder::Utf8);
    // The cut can fall inside a UTF-8 sequence. The decoder is stateful and holds an incomplete
    // tail back instead of turning it into a replacement character.
    return decoder(bytes.left(PreviewFileReader::kTextByteLimit));
}

constexpr qint64 kSniffBytes = 4096;

// A text file, not a picture kept as text (an SVG is XML, and XML is text).
bool isTextFile(const QString& path, const QByteArray& head)
{
    const QMimeType type = QMimeDatabase().mimeTypeForFileNameAndData(path, head);
    return type.inherits(QStringLiteral("text/plain")) && !type.name().startsWith(QStringLiteral("image/"));
}

} // namespace

PreviewFileReader::Content PreviewFileReader::read(const QString& path, Mode mode, const QSize& imageBound)
{
    RegularFile::Probe probe;
    const std::unique_ptr<DeadlineFile> file = DeadlineFile::open(path, DeadlineFile::Budget(kReadDeadline), &probe);
    Content content = describe(path, probe);
    if (!file)
        return content;
    // By its name and its first bytes, as the file manager tells a picture from a text file.
    if (mode == Mode::file && !isTextFile(path, file->peek(kSniffBytes))) {
        // Read whole before decoding, so the file is let go at its deadline, not when decoding
        // ends.
        if (probe.size > kImageFileLimit)
            return content;
        QByteArray bytes = file->readAll();
        // Bytes that stop at the deadline are not a whole picture, so they are never given to the
        // decoder.
        if (file->ranOutOfTime())
            return content;
        if (std::optional<QImage> image = decodeImage(std::move(bytes), imageBound)) {
            content.kind = Content::Kind::image;
            content.image = std::move(*image);
        }
        return content;
    }
    // Reached in text mode whatever the file's type is, and in file mode only for text files.
    content.kind = Content::Kind::text;
    content.text = readText(*file, &content.truncated);
    return content;
}

PreviewFileReader::Content PreviewFileReader::fromText(const QString& text)
{
    Content content;
    content.kind = Content::Kind::text;
    // Here the limit counts UTF-16 units. Past this test the text has a unit at index
    // kTextByteLimit, which the cut below looks at.
    content.truncated = text.size() > kTextByteLimit;
    if (!content.truncated) {
        content.text = text;
        return content;
    }
    // Never half a surrogate pair.
    const qsizetype cut = text.at(kTextByteLimit).isLowSurrogate() ? kTextByteLimit - 1 : kTextByteLimit;
    content.text = text.left(cut);
    return content;
}
