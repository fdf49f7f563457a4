#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

class QImageReader;

namespace platform {

// Decoding an image costs width × height × 4 bytes whatever the size of its file: a few hundred
// kilobytes of PNG can ask for gigabytes. Every decode of the program checks the dimensions the
// file's header gives before it decodes a pixel: a full decode only within maxPixels, larger
// images only scaled down as they are read (which keeps the memory of the small picture for the
// formats that decode scaled, PNG and JPEG among them), and none at all beyond maxScaledPixels,
// since reading scaled still inflates every pixel: a 40 000 × 40 000 PNG of 5 MB took 20 s of CPU.
// QImageReader's process-wide allocation limit backs this up for files whose header tells
// nothing. Any thread.
class ImageDecodeBudget {
public:
    ImageDecodeBudget() = delete;

    // 160 MB at 4 bytes a pixel: room for a screen capture of an 8K display (33 MP).
    static constexpr qint64 maxPixels = 40'000'000;
    // 10 000 × 10 000: about a second of CPU to read through.
    static constexpr qint64 maxScaledPixels = 100'000'000;
    static constexpr int allocationLimitMB = 256;

    // Sets the allocation limit (once; every function below does it first).
    static void install();

    // Whether a header's size may be decoded in full, or at all (scaled down); an unknown size is
    // left to the allocation limit.
    static bool allowsFullDecode(const QSize& size);
    static bool allowsDecode(const QSize& size);

    // The whole image, or a null image when it is larger than the budget or does not decode.
    static QImage read(QImageReader& reader);
    static QImage fromData(const QByteArray& data);

    // The image scaled to fit `bound` (kept in proportion), decoded scaled where the format can;
    // a null image when that would take a full decode beyond the budget, when the image is larger
    // than maxScaledPixels, or when it does not decode.
    static QImage readScaled(QImageReader& reader, const QSize& bound);
};

} // namespace platform
