// An image item put back on the real X11 clipboard, pasted by GTK 3 and Qt 5 programs in their own
// processes: an image field gets the picture, a text field gets nothing (never the address of a
// file of ours).
#include "CaptureTestSupport.h"
#include "X11TestSupport.h"

#include <QImage>

#include <gtest/gtest.h>

using namespace x11test;

namespace {

class ImageItemPasteX11 : public ::testing::Test {
protected:
    CaptureFixture f;
    ClipboardManager* m = nullptr;

    void SetUp() override
    {
        auto d = f.dependencies();
        d.pasteboard = &platform::Pasteboard::general();
        f.manager = std::make_unique<ClipboardManager>(d);
        m = f.manager.get();
    }

    // What a program of `toolkit` ("gtk" or "qt") pastes as `form` ("text" or "image"): its one
    // line of report ("none", "text:…", "image:WxH").
    static QString paste(const QString& toolkit, const QString& form)
    {
        Helper probe(QStringLiteral(TOVAN_TEST_PASTE_PROBE), {toolkit, form}, QProcessEnvironment::systemEnvironment(),
                     true);
        const QString report = probe.waitForLine(QString());
        EXPECT_FALSE(report.isEmpty()) << toolkit.toStdString() << " never answered";
        return report;
    }

    static QStringList targets()
    {
        QByteArray out;
        EXPECT_TRUE(xclipRead(QStringLiteral("TARGETS"), &out));
        return QString::fromLatin1(out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
};

} // namespace

TEST_F(ImageItemPasteX11, AnImageItemPastesAsAnImageAndNeverAsText)
{
    // A history item as the list holds it: saved, its bytes in the store.
    auto image = std::make_shared<ClipboardItem>(QUuid::createUuid(), QStringLiteral("[Image 20x10]"), ContentType::image);
    image->setImageData(samplePng(20, 10));
    f.container->mainContext().insert(image);
    f.container->mainContext().save();
    ASSERT_EQ(writeNow(*m, image), ClipboardManager::WriteResult::written);

    const QStringList offered = targets();
    EXPECT_TRUE(offered.contains(QStringLiteral("image/png"))) << offered.join(' ').toStdString();
    for (const char* text : {"UTF8_STRING", "STRING", "TEXT", "COMPOUND_TEXT", "text/plain", "text/plain;charset=utf-8",
                              "text/uri-list", "x-special/gnome-copied-files", "text/x-moz-url"})
        EXPECT_FALSE(offered.contains(QLatin1String(text))) << text << " offered among " << offered.join(' ').toStdString();

    for (const QString& toolkit : {QStringLiteral("gtk"), QStringLiteral("qt")}) {
        EXPECT_EQ(paste(toolkit, QStringLiteral("text")), QStringLiteral("none")) << toolkit.toStdString();
        EXPECT_EQ(paste(toolkit, QStringLiteral("image")), QStringLiteral("image:20x10")) << toolkit.toStdString();
    }

    // The same programs do paste text, so "none" above is the image item's doing.
    auto text = std::make_shared<ClipboardItem>(QUuid::createUuid(), QStringLiteral("Quarterly report ✓"), ContentType::text);
    ASSERT_EQ(writeNow(*m, text), ClipboardManager::WriteResult::written);
    for (const QString& toolkit : {QStringLiteral("gtk"), QStringLiteral("qt")})
        EXPECT_EQ(paste(toolkit, QStringLiteral("text")), QStringLiteral("text:Quarterly report ✓")) << toolkit.toStdString();
}
