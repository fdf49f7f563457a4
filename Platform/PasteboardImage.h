#pragma once

#include <QByteArray>
#include <QSize>

#include <optional>

namespace platform {

// An image copied to the clipboard, made ready to keep: a PNG that decodes is kept byte for byte
// as it came; any other format Qt reads (TIFF, JPEG, WebP, BMP, GIF …) is converted to PNG as long
// as its decoded pixels fit ImageDecodeBudget::maxDecodeToScaleBytes, and kept as it came beyond
// that. Decoding and conversion take time in proportion to the image, so callers run them off the
// main thread.
struct PasteboardImage {
    QByteArray bytes; // PNG; the bytes as read when they are not converted
    QSize size;       // in pixels
    bool isPNG = true;

    // Nothing when the bytes are no image or a damaged one. A picture kept as it came is only read
    // through, scaled down; one that cannot be read so in small memory (beyond the 100-megapixel
    // line, or of a format decoded only in full and too large for that) is kept without reading
    // its pixels. Any thread.
    static std::optional<PasteboardImage> fromData(const QByteArray& data);
    // The MIME type of image bytes as Qt reads them ("image/jpeg"), among the types the clipboard
    // reads; empty for none.
    static QString mimeTypeOf(const QByteArray& data);

    // Whether the bytes are a PNG file (by its signature).
    static bool isPNGData(const QByteArray& data) { return data.startsWith("\x89PNG\r\n\x1a\n"); }

    // The side a PNG is scaled to while it is read through to check it.
    static constexpr int validationSide = 256;
};

} // namespace platform
