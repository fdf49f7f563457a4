#include "Platform/Pasteboard.h"
#include "X11TestSupport.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

using platform::Pasteboard;
using platform::PasteboardContent;
namespace T = platform::PasteboardType;
using namespace x11test;

namespace {

class PasteboardX11 : public ::testing::Test {
protected:
    Pasteboard& pasteboard = Pasteboard::general();

    // Starts another application's copy and waits until it is on the clipboard. (A change
    // alone is not enough: the previous owner quitting is a change too.)
    std::unique_ptr<Helper> foreignCopy(const std::function<std::unique_ptr<Helper>()>& start,
                                        bool answers = true)
    {
        const qint64 before = pasteboard.changeCount();
        auto owner = start();
        EXPECT_TRUE(waitUntil(
            [&] { return pasteboard.changeCount() > before && (!answers || !pasteboard.types().isEmpty()); }, 5000))
            << "the copy never arrived";
        return owner;
    }

    QByteArray samplePng(int w = 40, int h = 30)
    {
        QImage image(w, h, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter(&image).fillRect(5, 5, 20, 10, Qt::blue);
        return Pasteboard::pngData(image);
    }
};

} // namespace

TEST_F(PasteboardX11, ForeignTextArrivesAndOurWriteIsCountedOnce)
{
    const QString text = QString::fromUtf8("héllo wörld – ✓");
    auto xclip = foreignCopy([&] { return xclipOffer(text.toUtf8(), QStringLiteral("UTF8_STRING")); });
    EXPECT_TRUE(pasteboard.types().contains(T::string));
    EXPECT_EQ(pasteboard.string(), text);
    EXPECT_FALSE(pasteboard.data(T::html).has_value());
    EXPECT_FALSE(pasteboard.fileURLs().has_value());

    // Our write raises the count once, synchronously; the window system's later notice of
    // the ownership change must not raise it again.
    const qint64 before = pasteboard.changeCount();
    PasteboardContent content;
    content.text = QStringLiteral("plain ✓");
    content.html = QByteArray("<b>plain ✓</b>");
    content.rtf = QByteArray("{\\rtf1 plain}");
    ASSERT_TRUE(pasteboard.write(content));
    EXPECT_EQ(pasteboard.changeCount(), before + 1);
    waitUntil([] { return false; }, 400);
    EXPECT_EQ(pasteboard.changeCount(), before + 1);

    // Other applications get every representation.
    QByteArray out;
    ASSERT_TRUE(xclipRead(QStringLiteral("UTF8_STRING"), &out));
    EXPECT_EQ(QString::fromUtf8(out), QStringLiteral("plain ✓"));
    ASSERT_TRUE(xclipRead(T::html, &out));
    EXPECT_EQ(out, QByteArray("<b>plain ✓</b>"));
    ASSERT_TRUE(xclipRead(T::rtf, &out));
    EXPECT_EQ(out, QByteArray("{\\rtf1 plain}"));
    // Our own content reads back without a round trip.
    EXPECT_EQ(pasteboard.string(), QStringLiteral("plain ✓"));
    EXPECT_EQ(pasteboard.changeCount(), before + 1) << "reading does not count as a change";
}

TEST_F(PasteboardX11, ImagesRoundTripAsPngAndTiff)
{
    const QByteArray png = samplePng();
    auto xclip = foreignCopy([&] { return xclipOffer(png, T::png); });
    EXPECT_TRUE(pasteboard.types().contains(T::png));
    EXPECT_EQ(pasteboard.data(T::png), png);
    EXPECT_FALSE(pasteboard.data(T::tiff).has_value());
    EXPECT_FALSE(pasteboard.string().has_value());

    QImage image;
    ASSERT_TRUE(image.loadFromData(png));
    PasteboardContent content;
    content.png = png;
    content.tiff = Pasteboard::tiffData(image);
    ASSERT_FALSE(content.tiff->isEmpty()) << "the TIFF image plugin is missing";
    content.vector = {QStringLiteral("com.adobe.pdf"), QByteArray("%PDF-1.4 fake")};
    ASSERT_TRUE(pasteboard.write(content));

    QByteArray out;
    ASSERT_TRUE(xclipRead(T::png, &out));
    EXPECT_EQ(out, png);
    ASSERT_TRUE(xclipRead(T::tiff, &out));
    QImage tiff;
    ASSERT_TRUE(tiff.loadFromData(out, "TIFF"));
    EXPECT_EQ(tiff.size(), image.size());
    ASSERT_TRUE(xclipRead(T::pdf, &out));
    EXPECT_EQ(out, QByteArray("%PDF-1.4 fake"));
}

TEST_F(PasteboardX11, FileListsRoundTripAndMixedListsAreNoFiles)
{
    auto xclip = foreignCopy([&] {
        return xclipOffer("file:///tmp/a%20b.txt\r\nfile:///home/ann/c.png\r\n", T::uriList);
    });
    const auto urls = pasteboard.fileURLs();
    ASSERT_TRUE(urls.has_value());
    ASSERT_EQ(urls->size(), 2);
    EXPECT_EQ(urls->at(0).toLocalFile(), QStringLiteral("/tmp/a b.txt"));
    EXPECT_EQ(urls->at(1).toLocalFile(), QStringLiteral("/home/ann/c.png"));

    auto mixed = foreignCopy([&] {
        return xclipOffer("file:///tmp/a.txt\r\nhttps://example.com/\r\n", T::uriList);
    });
    EXPECT_FALSE(pasteboard.fileURLs().has_value()) << "a list that is not all files is no file copy";

    PasteboardContent content;
    content.fileURLs = {QUrl::fromLocalFile(QStringLiteral("/tmp/x y.txt")),
                        QUrl::fromLocalFile(QStringLiteral("/tmp/z.txt"))};
    ASSERT_TRUE(pasteboard.write(content));
    QByteArray out;
    ASSERT_TRUE(xclipRead(T::uriList, &out));
    EXPECT_EQ(out, QByteArray("file:///tmp/x%20y.txt\r\nfile:///tmp/z.txt\r\n"));
    ASSERT_TRUE(xclipRead(T::gnomeCopiedFiles, &out));
    EXPECT_EQ(out, QByteArray("copy\nfile:///tmp/x%20y.txt\nfile:///tmp/z.txt"));
}

TEST_F(PasteboardX11, PasswordManagerHintCountsAsConcealedMarker)
{
    auto secret = foreignCopy([&] {
        return startXClient({QStringLiteral("serve-clipboard"), QStringLiteral("UTF8_STRING=hunter2"),
                             QStringLiteral("x-kde-passwordManagerHint=secret")});
    });
    EXPECT_TRUE(pasteboard.types().contains(T::concealed));

    auto other = foreignCopy([&] {
        return startXClient({QStringLiteral("serve-clipboard"), QStringLiteral("UTF8_STRING=hello"),
                             QStringLiteral("x-kde-passwordManagerHint=public"),
                             QStringLiteral("org.nspasteboard.TransientType=")});
    });
    const QStringList types = pasteboard.types();
    EXPECT_FALSE(types.contains(T::concealed));
    EXPECT_TRUE(types.contains(T::transient)) << "marker formats keep their names";
    EXPECT_EQ(pasteboard.string(), QStringLiteral("hello"));
}

TEST_F(PasteboardX11, AnOwnerThatNeverAnswersCostsOneShortWait)
{
    auto hung = foreignCopy([] { return startXClient({QStringLiteral("hang-clipboard")}); }, false);
    QElapsedTimer timer;
    timer.start();
    // Everything the capture pipeline would read for one change.
    const QStringList types = pasteboard.types();
    const auto pdf = pasteboard.data(T::pdf);
    const auto urls = pasteboard.fileURLs();
    const auto text = pasteboard.string();
    const auto png = pasteboard.data(T::png);
    const qint64 stall = timer.elapsed();
    std::printf("main-thread stall for an owner that never answers: %lld ms\n", static_cast<long long>(stall));
    EXPECT_TRUE(types.isEmpty());
    EXPECT_FALSE(pdf || urls || text || png);
    EXPECT_LT(stall, 600);

    // The next copy by a working application reads normally again.
    auto xclip = foreignCopy([] { return xclipOffer("after", QStringLiteral("UTF8_STRING")); });
    EXPECT_EQ(pasteboard.string(), QStringLiteral("after"));
}

TEST_F(PasteboardX11, LargeTextArrivesThroughIncrementalTransfer)
{
    QByteArray big(8 * 1024 * 1024, 'x');
    big[0] = 'A';
    big[big.size() - 1] = 'Z';
    auto xclip = foreignCopy([&] { return xclipOffer(big, QStringLiteral("UTF8_STRING")); });
    QElapsedTimer timer;
    timer.start();
    const auto text = pasteboard.string();
    std::printf("8 MB text read in %lld ms\n", static_cast<long long>(timer.elapsed()));
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(text->size(), big.size());
    EXPECT_TRUE(text->startsWith(u'A') && text->endsWith(u'Z'));
}

TEST_F(PasteboardX11, ClearingAnotherApplicationsCopyCountsOnceAndReadsAsNothing)
{
    auto xclip = foreignCopy([] { return xclipOffer("theirs", QStringLiteral("UTF8_STRING")); });
    const qint64 before = pasteboard.changeCount();
    pasteboard.clearContents();
    EXPECT_EQ(pasteboard.changeCount(), before + 1);
    EXPECT_TRUE(pasteboard.types().isEmpty());
    EXPECT_FALSE(pasteboard.string().has_value());
    EXPECT_FALSE(pasteboard.data(T::png).has_value());

    // Clear, then write (what the writers do): two changes, counted at once, none later.
    PasteboardContent content;
    content.text = QStringLiteral("ours");
    ASSERT_TRUE(pasteboard.write(content));
    EXPECT_EQ(pasteboard.changeCount(), before + 2);
    waitUntil([] { return false; }, 400);
    EXPECT_EQ(pasteboard.changeCount(), before + 2);
    QByteArray out;
    ASSERT_TRUE(xclipRead(QStringLiteral("UTF8_STRING"), &out));
    EXPECT_EQ(out, QByteArray("ours"));
}
