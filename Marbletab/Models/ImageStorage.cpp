/*
 * Holds the set of image extensions and turns captured image bytes into PNG through
 * platform::PasteboardImage. Each outcome is logged with sizes at most, not with image content.
 */
#include "Marbletab/Models/ImageStorage.h"

#include "Platform/Logging.h"
#include "Platform/PasteboardImage.h"

TOVAN_LOGGING_CATEGORY(lcImageStorage, "ImageStorage")

const QSet<QString>& ImageStorage::imageExtensions()
{
    static const QSet<QString> extensions{
        QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("gif"),
        QStringLiteral("heic"), QStringLiteral("heif"), QStringLiteral("tiff"), QStringLiteral("tif"),
        QStringLiteral("bmp"), QStringLiteral("webp")};
    return extensions;
}

std::optional<QByteArray> ImageStorage::pngData(const QByteArray& data)
{
    const auto image = platform::PasteboardImage::fromData(data);
    if (!image) {
        qCInfo(lcImageStorage, "pngData: could not decode the image input (%lld bytes)",
               static_cast<long long>(data.size()));
        return std::nullopt;
    }
    // Decoding can succeed and still leave bytes that are not PNG. Returning nothing here means a
    // caller that gets data can rely on its format.
    if (!image->isPNG) {
        qCInfo(lcImageStorage, "pngData: encoding as PNG failed");
        return std::nullopt;
    }
    qCInfo(lcImageStorage, "pngData: %lldx%lld → %lld bytes", static_cast<long long>(image->size.width()),
           static_cast<long long>(image->size.height()), static_cast<long long>(image->bytes.size()));
    return image->bytes;
}
