#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

class QImageReader;

namespace platform {

// Decoding an image costs width × height × 4 bytes whatever the size of its file: a few hundred
// kilobytes of PNG can ask for gigabytes. Every decode of the program checks the dimensions the
// file's header gives before it decodes a pixel: a full decode only within maxPixels, and none at
// all beyond maxScaledPixels, since reading scaled still inflates every pixel: a 40 000 × 40 000
// PNG of 5 MB took 20 s of CPU.
//
// Reading scaled down holds little whatever the picture: a PNG of any colour type is scaled row by
// row (ScaledPngReader), a JPEG decoded in one pass is scaled by its decoder; the other formats
// (TIFF, BMP, GIF, WebP, a progressive JPEG) can only be decoded in full and then scaled, which is
// done within maxDecodeToScaleBytes and not beyond. QImageReader's process-wide allocation limit
// backs this up for files whose header tells nothing. Any thread; a reader's picture starts at the
// beginning of its device.
class ImageDecodeBudget {
public:
    ImageDecodeBudget() = delete;

    // 160 MB at 4 bytes a pixel: room for a screen capture of an 8K display (33 MP).
    static constexpr qint64 maxPixels = 40'000'000;
    // 10 000 × 10 000: about a second of CPU to read through.
    static constexpr qint64 maxScaledPixels = 100'000'000;
    // What a picture of a format that cannot be read scaled may hold while it is decoded and
    // scaled: about 16 megapixels of colour.
    static constexpr qint64 maxDecodeToScaleBytes = 64 * 1024 * 1024;
    static constexpr int allocationLimitMB = 256;

    // Sets the allocation limit (once; every function below does it first).
    static void install();

    // Whether a header's size may be decoded in full, or at all (scaled down); an unknown size is
    // left to the allocation limit.
    static bool allowsFullDecode(const QSize& size);
    static bool allowsDecode(const QSize& size);
    // The bytes the reader's picture takes decoded in full, at the depth Qt decodes it to, from
    // its header; -1 when the header tells no size.
    static qint64 fullDecodeBytes(QImageReader& reader);
    // Whether readScaled() reads the reader's picture scaled down (when it is larger than asked)
    // rather than refusing it: within maxScaledPixels, and read scaled as it decodes or small
    // enough to decode in full first.
    static bool allowsScaledRead(QImageReader& reader);

    // The whole image, or a null image when it is larger than the budget or does not decode.
    static QImage read(QImageReader& reader);
    static QImage fromData(const QByteArray& data);

    // The image scaled to fit `bound` (kept in proportion), in the memory of the small picture
    // where the format can be read scaled; a null image when that would take a full decode beyond
    // the budget, when the image is larger than maxScaledPixels, or when it does not decode.
    static QImage readScaled(QImageReader& reader, const QSize& bound);
};

} // namespace platform
