#pragma once

#include <QImage>
#include <QSize>

class QIODevice;

namespace platform {

// Reads a PNG scaled down while its rows are decoded, in the memory of one row of it and the
// scaled picture whatever its height, for every colour type and bit depth. Qt's own reader does
// that only for 8-bit colour PNGs that are not interlaced: a grayscale, palette or 16-bit one it
// decodes in full first (a 49-megapixel grayscale PNG took 330 MB to scale). Each pixel of the
// result is the average of the pixels it stands for; of an interlaced PNG only the rows of its
// last pass count (every second row). Any thread.
class ScaledPngReader {
public:
    ScaledPngReader() = delete;

    // Rows wider than this are not read: the one row held would be large itself.
    static constexpr qint64 maxRowBytes = 64 * 1024 * 1024;

    // The PNG that `device` holds from its current position, scaled to `size` (not kept in
    // proportion: the caller chooses); a null image when it is no PNG, is damaged, or its rows
    // are too wide. Its pixels come premultiplied (Format_RGBA8888_Premultiplied).
    static QImage read(QIODevice& device, const QSize& size);
};

} // namespace platform
