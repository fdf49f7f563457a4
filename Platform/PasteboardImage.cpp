#include "Platform/PasteboardImage.h"

#include "Platform/ImageDecodeBudget.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>

namespace platform {

std::optional<PasteboardImage> PasteboardImage::fromData(const QByteArray& data)
{
    QByteArray input = data; // shared, not copied
    QBuffer source(&input);
    source.open(QIODevice::ReadOnly);
    QImageReader reader(&source);
    reader.setAutoTransform(false);
    const QByteArray format = reader.format();
    const QSize size = reader.size();
    if (format == "png" && size.isValid()) {
        // Kept as it came. Decoding it through is what tells a valid image from a damaged one;
        // beyond the budget it is decoded scaled down while it is read, which costs the memory of
        // a small picture whatever its dimensions; beyond what may be decoded at all it is kept
        // unchecked, with the size its header gives.
        if (!ImageDecodeBudget::allowsDecode(size))
            return PasteboardImage{data, size, true};
        const QImage checked = ImageDecodeBudget::allowsFullDecode(size)
            ? ImageDecodeBudget::read(reader)
            : ImageDecodeBudget::readScaled(reader, QSize(validationSide, validationSide));
        if (checked.isNull())
            return std::nullopt;
        return PasteboardImage{data, size, true};
    }

    // Other formats are converted to PNG, which needs the whole image in memory.
    const QImage image = ImageDecodeBudget::read(reader);
    if (image.isNull())
        return std::nullopt;
    QByteArray png;
    QBuffer destination(&png);
    destination.open(QIODevice::WriteOnly);
    QImageWriter writer(&destination, "png");
    if (!writer.write(image))
        return PasteboardImage{data, image.size(), false};
    return PasteboardImage{png, image.size(), true};
}

} // namespace platform
