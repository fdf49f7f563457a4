/*
 * Bounds what decoding an image may cost by judging size and pixel format from the header, before
 * any pixels are read. Full reads are checked against one pixel limit. Scaled reads get a separate
 * limit and then take one of three paths: PNG rows through ScaledPngReader, a JPEG scaled by its
 * decoder, or a full decode followed by scaling, which must also fit a byte budget. Both reading
 * methods first install Qt's process-wide allocation limit, and a refused image comes back null.
 */
#include "Platform/ImageDecodeBudget.h"

#include "Platform/Logging.h"
#include "Platform/ScaledPngReader.h"

#include <QBuffer>
#include <QImageReader>

#include <algorithm>
#include <mutex>

TOVAN_LOGGING_CATEGORY(lcImageDecode, "ImageDecode")

namespace platform {

namespace {

enum class Scaling {
    rowByRow,        // a PNG: ScaledPngReader
    whileDecoding,   // a JPEG decoded in one pass: its decoder scales
    afterFullDecode, // everything else
};

// Whether libjpeg decodes this JPEG in one pass, scaling as it goes: a sequential one whose first
// scan holds every component. A progressive one, or one whose components come in scans of their
// own, keeps the coefficients of the whole picture (2 bytes a sample) however small it is read.
bool decodesInOnePass(QIODevice& device)
{
    const qint64 position = device.pos();
    if (!device.seek(0))
        return false;
    // Peeking leaves the position alone, but the seek to 0 does not; the reader shares this
    // device, so its position is put back before the bytes are examined.
    const QByteArray head = device.peek(1 << 20);
    device.seek(position);
    if (!head.startsWith("\xFF\xD8"))
        return false;
    // Past the end of the peeked bytes this yields -1, which ends the loop or fails the component
    // test, so truncated headers count as not one-pass.
    const auto byte = [&](qsizetype i) { return i < head.size() ? int(uchar(head[i])) : -1; };
    int components = 0;
    for (qsizetype i = 2; byte(i + 3) >= 0;) {
        if (byte(i) != 0xFF)
            return false;
        const int marker = byte(i + 1);
        if (marker == 0xFF) { // fill
            ++i;
            continue;
        }
        // The component count follows marker (2 bytes), length (2), precision (1), height (2) and
        // width (2), hence offset 9.
        if (marker == 0xC0 || marker == 0xC1 || marker == 0xC9) // sequential
            components = byte(i + 9);
        else if (marker >= 0xC2 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC)
            return false; // progressive, lossless or hierarchical
        else if (marker == 0xDA) // the first scan
            return components > 0 && byte(i + 4) == components;
        // The length counts its own two bytes but not the marker: 00 11 means 17, so the next
        // marker is 19 bytes on.
        i += 2 + (byte(i + 2) << 8 | byte(i + 3));
    }
    return false;
}

Scaling scalingOf(QImageReader& reader)
{
    const QByteArray format = reader.format();
    if (format == "png")
        return Scaling::rowByRow;
    if (format == "jpeg" && reader.device() && decodesInOnePass(*reader.device()))
        return Scaling::whileDecoding;
    return Scaling::afterFullDecode;
}

// The full decode, and the copy at 32 bits a pixel Qt makes to scale other depths.
qint64 decodeToScaleBytes(QImageReader& reader)
{
    const qint64 decoded = ImageDecodeBudget::fullDecodeBytes(reader);
    if (decoded < 0)
        return -1;
    const QImage::Format format = reader.imageFormat();
    const bool scaledInPlace = format == QImage::Format_RGB32 || format == QImage::Format_ARGB32_Premultiplied;
    const QSize size = reader.size();
    // For 1000 x 1000 pixels at 24 bits: 3,000,000 bytes decoded plus 4,000,000 for the copy.
    return decoded + (scaledInPlace ? 0 : qint64(size.width()) * size.height() * 4);
}

} // namespace

void ImageDecodeBudget::install()
{
    static std::once_flag installed;
    std::call_once(installed, [] { QImageReader::setAllocationLimit(allocationLimitMB); });
}

bool ImageDecodeBudget::allowsFullDecode(const QSize& size)
{
    // Widened before multiplying, since 50000 x 50000 overflows a 32-bit int.
    return !size.isValid() || qint64(size.width()) * size.height() <= maxPixels;
}

bool ImageDecodeBudget::allowsDecode(const QSize& size)
{
    return !size.isValid() || qint64(size.width()) * size.height() <= maxScaledPixels;
}

qint64 ImageDecodeBudget::fullDecodeBytes(QImageReader& reader)
{
    const QSize size = reader.size();
    if (!size.isValid())
        return -1;
    const QImage::Format format = reader.imageFormat();
    // An unknown format is counted as 32 bits, and depths below 8 as a whole byte per pixel.
    const int bits = format == QImage::Format_Invalid ? 32 : QImage::toPixelFormat(format).bitsPerPixel();
    return qint64(size.width()) * size.height() * std::max(bits, 8) / 8;
}

bool ImageDecodeBudget::allowsScaledRead(QImageReader& reader)
{
    if (!allowsDecode(reader.size()))
        return false;
    return scalingOf(reader) != Scaling::afterFullDecode || decodeToScaleBytes(reader) <= maxDecodeToScaleBytes;
}

QImage ImageDecodeBudget::read(QImageReader& reader)
{
    install();
    const QSize size = reader.size();
    if (!allowsFullDecode(size)) {
        qCInfo(lcImageDecode) << "not decoding an image of" << size << "in full";
        return {};
    }
    return reader.read();
}

QImage ImageDecodeBudget::fromData(const QByteArray& data)
{
    QByteArray input = data; // shared, not copied
    // The buffer points at `input`, and the reader at the buffer, so they are declared in this
    // order to outlive their users.
    QBuffer buffer(&input);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    return read(reader);
}

QImage ImageDecodeBudget::readScaled(QImageReader& reader, const QSize& bound)
{
    install();
    const QSize size = reader.size();
    // Images already within the bound are never enlarged; they take the full-read path and its
    // limit.
    if (!size.isValid() || !bound.isValid() || (size.width() <= bound.width() && size.height() <= bound.height()))
        return read(reader);
    if (!allowsDecode(size)) {
        qCInfo(lcImageDecode) << "not decoding an image of" << size << "at all";
        return {};
    }
    // A 4000 x 2 image bounded by 100 x 100 scales to 100 x 0; the expansion makes it 100 x 1.
    const QSize scaled = size.scaled(bound, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    switch (scalingOf(reader)) {
    case Scaling::rowByRow: {
        // Querying the size has already read into the device, so the PNG reader must start again
        // from the signature.
        QIODevice* device = reader.device();
        if (!device || !device->seek(0))
            return {};
        return ScaledPngReader::read(*device, scaled);
    }
    case Scaling::whileDecoding: break;
    case Scaling::afterFullDecode:
        if (decodeToScaleBytes(reader) > maxDecodeToScaleBytes) {
            qCInfo(lcImageDecode) << "not decoding an image of" << size << "that its format cannot scale while reading";
            return {};
        }
        break;
    }
    reader.setScaledSize(scaled);
    return reader.read();
}

} // namespace platform
