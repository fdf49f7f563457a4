#include "Platform/PasteboardImage.h"

#include "Platform/ImageDecodeBudget.h"
#include "Platform/Logging.h"
#include "Platform/Pasteboard.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>

TOVAN_LOGGING_CATEGORY(lcPasteboardImage, "Pasteboard")

namespace platform {

std::optional<PasteboardImage> PasteboardImage::fromData(const QByteArray& data)
{
    QByteArray input = data; // shared, not copied
    QBuffer source(&input);
    source.open(QIODevice::ReadOnly);
    QImageReader reader(&source);
    reader.setAutoTransform(false);
    const bool png = reader.format() == "png";
    const QSize size = reader.size();

    // Other formats are converted to PNG, which needs the whole image in memory: as long as that
    // stays within what a decode may hold.
    const qint64 decoded = ImageDecodeBudget::fullDecodeBytes(reader);
    if (!png && decoded <= ImageDecodeBudget::maxDecodeToScaleBytes) {
        const QImage image = ImageDecodeBudget::read(reader);
        if (image.isNull()) {
            qCInfo(lcPasteboardImage) << "a copied image of" << data.size() << "bytes does not decode: not kept";
            return std::nullopt;
        }
        QByteArray converted;
        QBuffer destination(&converted);
        destination.open(QIODevice::WriteOnly);
        QImageWriter writer(&destination, "png");
        if (!writer.write(image))
            return PasteboardImage{data, image.size(), false};
        return PasteboardImage{converted, image.size(), true};
    }

    // Kept as it came: a PNG, and a larger picture of another format. Reading it through scaled
    // down tells a whole picture from a damaged one, in the memory of a small picture; one that
    // cannot be read so (beyond the 100-megapixel line, or of a format that decodes only in full)
    // is kept unchecked, with the size its header gives.
    if (!size.isValid() || (ImageDecodeBudget::allowsScaledRead(reader)
                            && ImageDecodeBudget::readScaled(reader, QSize(validationSide, validationSide)).isNull())) {
        qCInfo(lcPasteboardImage) << "a copied image of" << data.size() << "bytes does not decode: not kept";
        return std::nullopt;
    }
    return PasteboardImage{data, size, png};
}

QString PasteboardImage::mimeTypeOf(const QByteArray& data)
{
    QByteArray input = data; // shared, not copied
    QBuffer buffer(&input);
    buffer.open(QIODevice::ReadOnly);
    const QString type = QStringLiteral("image/") + QString::fromLatin1(QImageReader::imageFormat(&buffer));
    return PasteboardType::imageTypes().contains(type) ? type : QString();
}

} // namespace platform
