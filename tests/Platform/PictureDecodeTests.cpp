// Large pictures copied to the clipboard: kept as they came (or converted to PNG where that fits
// the decode budget), checked and scaled down in the memory of a small picture whatever their
// format, colour type and depth, and refused only when damaged.
#include "Platform/ImageDecodeBudget.h"
#include "Platform/PasteboardImage.h"
#include "Platform/ScaledPngReader.h"
#include "support/PictureBomb.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>

#include <gtest/gtest.h>

using platform::ImageDecodeBudget;
using platform::PasteboardImage;
using picturebomb::PngKind;

namespace {

// What readScaled() makes of the bytes for a box of `side` pixels.
QImage thumbnail(const QByteArray& bytes, int side = 256)
{
    QByteArray input = bytes;
    QBuffer buffer(&input);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    return ImageDecodeBudget::readScaled(reader, QSize(side, side));
}

QByteArray encoded(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, format));
    return bytes;
}

constexpr int kSmallMemoryMB = 64;

} // namespace

TEST(PictureDecode, LargePicturesOfEveryKindAreKeptAndScaledDownInSmallMemory)
{
    const QRgb blue = qRgb(40, 90, 160);
    QImage small(1600, 1200, QImage::Format_RGB32);
    small.fill(blue);
    const struct Case {
        const char* name;
        QByteArray bytes;
        QSize size;
        bool asCopied;     // kept byte for byte; else converted to PNG
        bool decodable;    // read scaled within the budget; else kept unchecked, shown by its icon
        QRgb colour;
    } cases[] = {
        {"grey PNG, 49 MP", picturebomb::png(7000, 7000, {0, 8, false}, 0x80), {7000, 7000}, true, true, qRgb(128, 128, 128)},
        {"grey PNG, 96 MP", picturebomb::png(9800, 9800, {0, 8, false}, 0x80), {9800, 9800}, true, true, qRgb(128, 128, 128)},
        {"grey PNG, 99.8 MP", picturebomb::png(9990, 9990, {0, 8, false}, 0x80), {9990, 9990}, true, true, qRgb(128, 128, 128)},
        {"16-bit grey PNG", picturebomb::png(7000, 7000, {0, 16, false}, 0x80), {7000, 7000}, true, true, qRgb(128, 128, 128)},
        {"4-bit grey PNG", picturebomb::png(7000, 7000, {0, 4, false}, 0x80), {7000, 7000}, true, true, qRgb(136, 136, 136)},
        {"grey and alpha PNG", picturebomb::png(7000, 7000, {4, 8, false}, 0x80), {7000, 7000}, true, true, qRgb(128, 128, 128)},
        {"palette PNG", picturebomb::png(7000, 7000, {3, 8, false}, 0x80), {7000, 7000}, true, true, qRgb(128, 128, 128)},
        {"16-bit RGBA PNG", picturebomb::png(7000, 7000, {6, 16, false}, 0x80), {7000, 7000}, true, true, qRgb(128, 128, 128)},
        {"interlaced grey PNG", picturebomb::png(7000, 7000, {0, 8, true}, 0x80), {7000, 7000}, true, true, qRgb(128, 128, 128)},
        {"interlaced RGB PNG", picturebomb::png(7000, 7000, {2, 8, true}, 0x80), {7000, 7000}, true, true, qRgb(128, 128, 128)},
        {"JPEG, 49 MP", picturebomb::jpeg(7000, 7000, blue), {7000, 7000}, true, true, blue},
        // Too large to decode in full for a thumbnail, and read in one pass only by a decoder
        // that holds all of it: kept, unchecked.
        {"progressive JPEG, 20 MP", picturebomb::jpeg(5000, 4000, blue, true), {5000, 4000}, true, false, blue},
        // Small enough to decode in full: converted to PNG.
        {"JPEG, 2 MP", picturebomb::jpeg(1600, 1200, blue), {1600, 1200}, false, true, blue},
        {"TIFF, 2 MP", encoded(small, "TIFF"), {1600, 1200}, false, true, blue},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<PasteboardImage> kept;
        EXPECT_LT(picturebomb::peakGrowthMB([&] { kept = PasteboardImage::fromData(c.bytes); }), kSmallMemoryMB);
        ASSERT_TRUE(kept) << "dropped";
        EXPECT_EQ(kept->size, c.size);
        EXPECT_EQ(kept->bytes == c.bytes, c.asCopied);
        EXPECT_EQ(kept->isPNG, PasteboardImage::isPNGData(kept->bytes));

        QImage shown;
        EXPECT_LT(picturebomb::peakGrowthMB([&] { shown = thumbnail(kept->bytes); }), kSmallMemoryMB);
        ASSERT_EQ(shown.isNull(), !c.decodable);
        if (shown.isNull())
            continue;
        EXPECT_EQ(shown.size(), c.size.scaled(256, 256, Qt::KeepAspectRatio));
        const QColor pixel = shown.pixelColor(shown.width() / 2, shown.height() / 2);
        EXPECT_NEAR(pixel.red(), qRed(c.colour), 3);
        EXPECT_NEAR(pixel.green(), qGreen(c.colour), 3);
        EXPECT_NEAR(pixel.blue(), qBlue(c.colour), 3);
        EXPECT_EQ(pixel.alpha(), 255);
    }

    // A damaged one is refused, whatever its size (a cut JPEG still decodes, the rest grey); beyond
    // the line a picture is not read.
    const QByteArray grey = picturebomb::png(9800, 9800, {0, 8, false}, 0x80);
    EXPECT_FALSE(PasteboardImage::fromData(grey.left(grey.size() / 2)));
    EXPECT_TRUE(thumbnail(picturebomb::png(10'001, 10'000, {0, 8, false})).isNull());
}

TEST(PictureDecode, AScaledPngAveragesThePixelsEachOneStandsFor)
{
    // Black on the left, white on the right, a transparent band at the bottom: grey 8-bit and
    // RGBA, as other programs write them.
    QImage picture(2000, 1000, QImage::Format_ARGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.fillRect(0, 0, 1000, 1000, Qt::black);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(0, 900, 2000, 100, Qt::transparent);
    painter.end();
    const QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
    for (const QImage& source : {grey, picture}) {
        SCOPED_TRACE(source.format());
        QByteArray png = encoded(source, "PNG");
        QBuffer buffer(&png);
        buffer.open(QIODevice::ReadOnly);
        const QImage scaled = platform::ScaledPngReader::read(buffer, QSize(20, 10)).convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(scaled.size(), QSize(20, 10));
        EXPECT_EQ(scaled.pixel(2, 2), qRgb(0, 0, 0));
        EXPECT_EQ(scaled.pixel(17, 2), qRgb(255, 255, 255));
        EXPECT_EQ(qAlpha(scaled.pixel(17, 9)), source.hasAlphaChannel() ? 0 : 255);
    }
    // A column across the edge takes half of each side.
    QByteArray png = encoded(grey, "PNG");
    QBuffer buffer(&png);
    buffer.open(QIODevice::ReadOnly);
    EXPECT_NEAR(qGray(platform::ScaledPngReader::read(buffer, QSize(3, 1)).pixel(1, 0)), 128 * 0.9, 2);

    QByteArray damaged = png.left(png.size() - 40);
    QBuffer cut(&damaged);
    cut.open(QIODevice::ReadOnly);
    EXPECT_TRUE(platform::ScaledPngReader::read(cut, QSize(20, 10)).isNull());
}
