/*
 * Checks how image bytes are turned into PNG data and what gets logged on the way. Sample images
 * are encoded in memory, passed through pngData and judged by signature, decoded size or exact
 * bytes. A message handler is installed for the length of the second test and collects the lines
 * of one logging category, whose texts are compared at the end.
 */
#include "Marbletab/Models/ImageStorage.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QLoggingCategory>

#include <gtest/gtest.h>

namespace {
QByteArray encode(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    EXPECT_TRUE(writer.write(image)) << format << writer.errorString().toStdString();
    return bytes;
}

// A Qt message handler is a plain function and cannot capture, so it reaches the list through this
// pointer; while it is null, messages are dropped.
QStringList* capturedMessages = nullptr;
void captureHandler(QtMsgType, const QMessageLogContext& context, const QString& message)
{
    if (capturedMessages && QByteArray(context.category) == "com.marbletab.app.ImageStorage")
        capturedMessages->append(message);
}
} // namespace

TEST(ImageStorage, ExtensionsAreLowerCaseOnly)
{
    EXPECT_EQ(ImageStorage::imageExtensions().size(), 10);
    EXPECT_TRUE(ImageStorage::imageExtensions().contains(QStringLiteral("webp")));
    EXPECT_FALSE(ImageStorage::imageExtensions().contains(QStringLiteral("PNG")));
}

TEST(ImageStorage, ConvertsTiffAndPngAndRejectsGarbage)
{
    QStringList messages;
    capturedMessages = &messages;
    // Switched on before any conversion runs, so that info messages of the category reach the
    // handler.
    QLoggingCategory::setFilterRules(QStringLiteral("com.marbletab.app.ImageStorage.info=true"));
    const QtMessageHandler previous = qInstallMessageHandler(captureHandler);

    QImage image(7, 5, QImage::Format_ARGB32);
    image.fill(Qt::red);
    for (const char* format : {"tiff", "png", "webp"}) {
        const auto png = ImageStorage::pngData(encode(image, format));
        ASSERT_TRUE(png.has_value()) << format;
        EXPECT_TRUE(png->startsWith("\x89PNG"));
        EXPECT_EQ(QImage::fromData(*png).size(), QSize(7, 5));
    }
    // A PNG that decodes is kept byte for byte (its own compression, chunks and metadata).
    QImage tagged = image;
    tagged.setText(QStringLiteral("Comment"), QStringLiteral("kept"));
    const QByteArray original = encode(tagged, "png");
    EXPECT_EQ(ImageStorage::pngData(original), original);
    EXPECT_FALSE(ImageStorage::pngData(QByteArray("not an image at all")).has_value());
    EXPECT_FALSE(ImageStorage::pngData(QByteArray()).has_value());
    // A truncated PNG header is garbage too.
    EXPECT_FALSE(ImageStorage::pngData(encode(image, "png").left(20)).has_value());

    // The handler is put back before the pointer is cleared, since messages is a local of this
    // test.
    qInstallMessageHandler(previous);
    capturedMessages = nullptr;
    EXPECT_TRUE(messages.contains(QStringLiteral("pngData: could not decode the image input (19 bytes)")));
    EXPECT_TRUE(messages.contains(QStringLiteral("pngData: could not decode the image input (0 bytes)")));
    // Only the start is compared: 7x5 is the sample's size, while the text after the arrow is left
    // open.
    EXPECT_TRUE(std::any_of(messages.begin(), messages.end(),
                            [](const QString& m) { return m.startsWith(QStringLiteral("pngData: 7x5 → ")); }));
}
