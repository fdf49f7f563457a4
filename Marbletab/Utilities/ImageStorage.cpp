/*
 * Re-encodes image bytes as PNG wholly in memory, and supplies the set of file extensions that
 * count as images. The conversion decodes into a QImage and then writes that out; a failure at
 * either stage is logged and comes back as nullopt.
 */
#include "Marbletab/Utilities/ImageStorage.h"

#include "Platform/Logging.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>

#include <mutex>

TOVAN_LOGGING_CATEGORY(lcImageStorage, "ImageStorage")

namespace {
// Large screen captures must still decode; beyond this they take the could-not-decode path.
constexpr int kAllocationLimitMB = 512;
} // namespace

const QSet<QString>& ImageStorage::imageExtensions()
{
    // Entries are lower case without a dot, so a caller must bring an extension to that form
    // before looking it up.
    static const QSet<QString> extensions{
        QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("gif"),
        QStringLiteral("heic"), QStringLiteral("heif"), QStringLiteral("tiff"), QStringLiteral("tif"),
        QStringLiteral("bmp"), QStringLiteral("webp")};
    return extensions;
}

std::optional<QByteArray> ImageStorage::pngData(const QByteArray& data)
{
    // QBuffer wants a non-const array; this copy shares the caller's bytes rather than duplicating
    // them.
    QByteArray input = data;
    QBuffer source(&input);
    source.open(QIODevice::ReadOnly);
    static std::once_flag limitSet;
    // The limit is a setting of the whole process, so it is set once, before the first read here,
    // even when several threads arrive together. An image of 16000x8000 at four bytes a pixel
    // takes about 488 MB and still fits.
    std::call_once(limitSet, [] { QImageReader::setAllocationLimit(kAllocationLimitMB); });
    QImageReader reader(&source);
    reader.setAutoTransform(false);
    const QImage image = reader.read();
    if (image.isNull()) {
        qCInfo(lcImageStorage, "pngData: ImageIO could not decode TIFF input (%lld bytes)",
               static_cast<long long>(data.size()));
        return std::nullopt;
    }

    QByteArray png;
    QBuffer destination(&png);
    if (!destination.open(QIODevice::WriteOnly)) {
        qCInfo(lcImageStorage, "pngData: could not create in-memory destination");
        return std::nullopt;
    }
    // The format is named because a buffer has no file suffix from which the writer could infer
    // it.
    QImageWriter writer(&destination, "png");
    if (!writer.canWrite()) {
        qCInfo(lcImageStorage, "pngData: could not create in-memory destination");
        return std::nullopt;
    }
    if (!writer.write(image)) {
        qCInfo(lcImageStorage, "pngData: finalize failed");
        return std::nullopt;
    }
    qCInfo(lcImageStorage, "pngData: %lldx%lld → %lld bytes", static_cast<long long>(image.width()),
           static_cast<long long>(image.height()), static_cast<long long>(png.size()));
    return png;
}
