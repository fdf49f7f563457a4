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

    // Nothing when the bytes do not decode (or would need more memory than the decoder's
    // allocation limit). Any thread.
    static std::optional<PasteboardImage> fromData(const QByteArray& data);

    // The decoder's allocation limit: large screen captures still decode; beyond it an image
    // counts as undecodable.
    static constexpr int allocationLimitMB = 512;
};

} // namespace platform
