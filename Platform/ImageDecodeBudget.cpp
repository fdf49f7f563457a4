#include "Platform/ImageDecodeBudget.h"

#include "Platform/Logging.h"

#include <QBuffer>
#include <QImageReader>

#include <mutex>

TOVAN_LOGGING_CATEGORY(lcImageDecode, "ImageDecode")

namespace platform {

void ImageDecodeBudget::install()
{
    static std::once_flag installed;
    std::call_once(installed, [] { QImageReader::setAllocationLimit(allocationLimitMB); });
}

bool ImageDecodeBudget::allowsFullDecode(const QSize& size)
{
    return !size.isValid() || qint64(size.width()) * size.height() <= maxPixels;
}

bool ImageDecodeBudget::allowsDecode(const QSize& size)
{
    return !size.isValid() || qint64(size.width()) * size.height() <= maxScaledPixels;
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
    QBuffer buffer(&input);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    return read(reader);
}

QImage ImageDecodeBudget::readScaled(QImageReader& reader, const QSize& bound)
{
    install();
    const QSize size = reader.size();
    if (!size.isValid() || !bound.isValid() || (size.width() <= bound.width() && size.height() <= bound.height()))
        return read(reader);
    if (!allowsDecode(size)) {
        qCInfo(lcImageDecode) << "not decoding an image of" << size << "at all";
        return {};
    }
    // Handlers that do not scale while decoding (TIFF, BMP, …) scale after a full decode.
    if (!reader.supportsOption(QImageIOHandler::ScaledSize) && !allowsFullDecode(size)) {
        qCInfo(lcImageDecode) << "not decoding an image of" << size << "that its format cannot scale while reading";
        return {};
    }
    reader.setScaledSize(size.scaled(bound, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    return reader.read();
}

} // namespace platform
