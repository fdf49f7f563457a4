#include "Platform/PasteboardImage.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>

#include <mutex>

namespace platform {

std::optional<PasteboardImage> PasteboardImage::fromData(const QByteArray& data)
{
    static std::once_flag limitSet;
    std::call_once(limitSet, [] { QImageReader::setAllocationLimit(allocationLimitMB); });
    QByteArray input = data; // shared, not copied
    QBuffer source(&input);
    source.open(QIODevice::ReadOnly);
    QImageReader reader(&source);
    reader.setAutoTransform(false);
    const QByteArray format = reader.format();
    // Decoding the whole image is what tells a valid image from a damaged one.
    const QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    if (format == "png")
        return PasteboardImage{data, image.size(), true};

    QByteArray png;
    QBuffer destination(&png);
    destination.open(QIODevice::WriteOnly);
    QImageWriter writer(&destination, "png");
    if (!writer.write(image))
        return PasteboardImage{data, image.size(), false};
    return PasteboardImage{png, image.size(), true};
}

} // namespace platform
