#pragma once

#include <QByteArray>
#include <QSize>

#include <optional>

namespace platform {

// An image copied to the clipboard, made ready to keep: a PNG that decodes is kept byte for byte
// as it came; any other format Qt reads (TIFF, JPEG, WebP, BMP, GIF …) is converted to PNG.
// Decoding and conversion take time in proportion to the image, so callers run them off the
// main thread.
struct PasteboardImage {
    QByteArray bytes; // PNG; the bytes as read when they decode but cannot be written as PNG
    QSize size;       // in pixels
    bool isPNG = true;

    // Nothing when the bytes do not decode, or when converting them would need a full decode
    // beyond ImageDecodeBudget. A PNG is only read through, scaled down, and one larger than the
    // budget lets decode at all is kept without reading its pixels. Any thread.
    static std::optional<PasteboardImage> fromData(const QByteArray& data);

    // Whether the bytes are a PNG file (by its signature).
    static bool isPNGData(const QByteArray& data) { return data.startsWith("\x89PNG\r\n\x1a\n"); }

    // The side a PNG is scaled to while it is read through to check it.
    static constexpr int validationSide = 256;
};

} // namespace platform
