/*
 * Checks the pasteboard against real X clients in other processes, in both directions. For
 * incoming data a helper process takes the clipboard, the fixture waits for the change count to
 * rise, and the test reads through Pasteboard. For outgoing data the test writes and then has
 * xclip fetch the result, which shows what the X server and other programs really get. The
 * pasteboard is shared by all tests, so counts are compared with a value taken beforehand. A
 * helper serves its data only while its handle lives, so tests keep the handle in a local variable
 * even when they do not use it again.
 */
#include "Platform/Pasteboard.h"
#include "X11TestSupport.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>

using platform::Pasteboard;
using platform::PasteboardContent;
namespace T = platform::PasteboardType;
using namespace x11test;

namespace {

// Collects warnings from every thread (the clipboard reader has its own) while alive.
class WarningCapture {
public:
    // The lines are shared by all instances, so leftovers of an earlier capture are cleared before
    // the handler goes in. Holding the lock meanwhile makes a warning from another thread wait
    // until the list is ready.
    WarningCapture()
    {
        const std::lock_guard lock(mutex_);
        lines_.clear();
        previous_ = qInstallMessageHandler(&WarningCapture::handler);
    }
    // Puts back the handler that was active before, so captures must end in the reverse order of
    // their start.
    ~WarningCapture() { qInstallMessageHandler(previous_); }
    bool saw(const QString& part) const
    {
        const std::lock_guard lock(mutex_);
        return std::any_of(lines_.cbegin(), lines_.cend(), [&](const QString& line) { return line.contains(part); });
    }

private:
    // Qt takes a plain function pointer as handler, so this has to be static and can reach only
    // static state. Messages are not passed on to the previous handler; anything but a warning is
    // dropped while the capture lives.
    static void handler(QtMsgType type, const QMessageLogContext&, const QString& message)
    {
        if (type != QtWarningMsg)
            return;
        const std::lock_guard lock(mutex_);
        lines_.append(message);
    }
    static inline std::mutex mutex_;
    static inline QStringList lines_;
    QtMessageHandler previous_;
};

// Fixture around the process-wide pasteboard. Content and count carry over from one test to the
// next, so a test must not assume that it starts empty or at zero.
class PasteboardX11 : public ::testing::Test {
protected:
    Pasteboard& pasteboard = Pasteboard::general();

    // Starts another application's copy and waits until it has been read.
    std::unique_ptr<Helper> foreignCopy(const std::function<std::unique_ptr<Helper>()>& start)
    {
        // Taken before the client starts; read afterwards, it could already include a fast copy,
        // and the wait would then run out.
        const qint64 before = pasteboard.changeCount();
        auto owner = start();
        // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value. After a failed wait the caller still gets its handle.
        EXPECT_TRUE(waitUntil([&] { return pasteboard.changeCount() > before; })) << "the copy never arrived";
        return owner;
    }

    QByteArray samplePng(int w = 40, int h = 30)
    {
        QImage image(w, h, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        // The painter is a temporary that ends with this statement, so painting is finished before
        // the image is encoded.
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
    // The notice of the ownership change comes through the event loop, so the test lets time pass
    // before it checks that the count stayed the same.
    letTimePass(400);
    EXPECT_EQ(pasteboard.changeCount(), before + 1);

    // Other applications get every representation.
    QByteArray out;
    // xclip is a separate process, and this process has to answer its request. That works because
    // xclipRead keeps the event loop running while it waits.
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
    const auto read = pasteboard.image();
    ASSERT_TRUE(read.has_value());
    // Comparing the bytes and not the pixels shows that the image was not decoded and encoded
    // again.
    EXPECT_EQ(read->bytes, png) << "a PNG is kept as it came";
    EXPECT_EQ(read->size, QSize(40, 30));
    EXPECT_FALSE(pasteboard.string().has_value());

    // Other formats are converted off the main thread.
    QImage photo(64, 32, QImage::Format_RGB32);
    photo.fill(Qt::darkGreen);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(photo.save(&buffer, "JPEG"));
    auto fromJpeg = foreignCopy([&] { return xclipOffer(jpeg, T::jpeg); });
    const auto converted = pasteboard.image();
    ASSERT_TRUE(converted.has_value());
    // The JPEG must come out as PNG, recognised by the signature at its start. The hex escape ends
    // before the P, which is not a hex digit.
    EXPECT_TRUE(converted->bytes.startsWith("\x89PNG"));
    EXPECT_EQ(QImage::fromData(converted->bytes).size(), QSize(64, 32));

    QImage image;
    ASSERT_TRUE(image.loadFromData(png));
    PasteboardContent content;
    content.png = png;
    content.tiff = Pasteboard::tiffData(image);
    // Without the plugin the encoder yields no bytes. Stopping here tells that setup problem apart
    // from a failed transfer below.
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
        // The escaped space must be decoded, and the line break after the last URL must not
        // produce a third entry.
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
    // The first line alone would be a valid file, but one web address turns the whole list down;
    // the file part is not returned separately.
    EXPECT_FALSE(pasteboard.fileURLs().has_value()) << "a list that is not all files is no file copy";

    PasteboardContent content;
    content.fileURLs = {QUrl::fromLocalFile(QStringLiteral("/tmp/x y.txt")),
                        QUrl::fromLocalFile(QStringLiteral("/tmp/z.txt"))};
    ASSERT_TRUE(pasteboard.write(content));
    QByteArray out;
    ASSERT_TRUE(xclipRead(T::uriList, &out));
    // The two formats differ in their separators. Here each URL, the last one included, ends in CR
    // LF; the GNOME form below starts with "copy" and puts a single LF before each URL, with none
    // at the end.
    EXPECT_EQ(out, QByteArray("file:///tmp/x%20y.txt\r\nfile:///tmp/z.txt\r\n"));
    ASSERT_TRUE(xclipRead(T::gnomeCopiedFiles, &out));
    EXPECT_EQ(out, QByteArray("copy\nfile:///tmp/x%20y.txt\nfile:///tmp/z.txt"));
}

TEST_F(PasteboardX11, MarkedCopiesAreNotReadFurther)
{
    // The client offers the text beside the marker, so the missing string below comes from the
    // marker and not from a lack of text.
    auto secret = foreignCopy([&] {
        return startXClient({QStringLiteral("serve-clipboard"), QStringLiteral("UTF8_STRING=hunter2"),
                             QStringLiteral("x-kde-passwordManagerHint=secret")});
    });
    EXPECT_TRUE(pasteboard.types().contains(T::concealed));
    EXPECT_FALSE(pasteboard.string().has_value()) << "the password is never read";

    auto plain = foreignCopy([&] {
        return startXClient({QStringLiteral("serve-clipboard"), QStringLiteral("UTF8_STRING=hello"),
                             QStringLiteral("x-kde-passwordManagerHint=public")});
    });
    // The same format with the value "public" must not conceal anything: the value decides, not
    // the presence of the hint.
    EXPECT_FALSE(pasteboard.types().contains(T::concealed));
    EXPECT_EQ(pasteboard.string(), QStringLiteral("hello"));

    auto transient = foreignCopy([&] {
        return startXClient({QStringLiteral("serve-clipboard"), QStringLiteral("UTF8_STRING=one-time code"),
                             QStringLiteral("org.nspasteboard.TransientType=")});
    });
    EXPECT_TRUE(pasteboard.types().contains(T::transient)) << "marker formats keep their names";
    EXPECT_FALSE(pasteboard.string().has_value());
}

TEST_F(PasteboardX11, AnOwnerThatNeverAnswersDelaysNothing)
{
    // foreignCopy takes its own count later, after the hung client has started. This earlier value
    // is what lets before + 1 prove that only the working copy was counted.
    const qint64 before = pasteboard.changeCount();
    // Installed before the hung client starts, so that a warning from either read is caught.
    WarningCapture warnings;
    auto hung = startXClient({QStringLiteral("hang-clipboard"), QStringLiteral("UTF8_STRING=never")});
    // The next copy by a working application is read at once: the read of the hung one is
    // dropped rather than waited out, and the hung one never counts as a state.
    auto xclip = foreignCopy([] { return xclipOffer("after", QStringLiteral("UTF8_STRING")); });
    EXPECT_FALSE(warnings.saw(QStringLiteral("did not answer"))) << "the new copy waited for the hung owner";
    EXPECT_EQ(pasteboard.changeCount(), before + 1);
    EXPECT_EQ(pasteboard.string(), QStringLiteral("after"));
}

TEST_F(PasteboardX11, TextInEveryFormAndRepliesOfTheWrongTypeRefused)
{
    struct Case {
        const char* name;
        // Written as the target, optionally "@" with the type of the reply, then "=" and the
        // value; "hex:" introduces raw bytes.
        QString owner; // what the other client serves
        std::optional<QString> text;
    };
    // The first three rows offer text under older targets whose encodings differ, and each must
    // decode to the right characters. In the last two the reply type does not fit the target, so
    // neither a text nor an image may come out.
    const Case cases[] = {
        {"TEXT", QStringLiteral("TEXT@UTF8_STRING=hex:6ec3a46368737465"), QString::fromUtf8("nächste")},
        {"COMPOUND_TEXT", QStringLiteral("COMPOUND_TEXT=hex:636166e9201b2547e29c931b2540"), QString::fromUtf8("café ✓")},
        {"STRING", QStringLiteral("STRING=hex:73fc64"), QString::fromUtf8("süd")},
        {"UTF8_STRING as INTEGER", QStringLiteral("UTF8_STRING@INTEGER=hex:0000000000000000"), std::nullopt},
        {"PNG as text", QStringLiteral("image/png@UTF8_STRING=not a picture"), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The handle dies at the end of each round and ends its client. The next round waits for a
        // new count, so it cannot pass on the previous row's content.
        auto owner = foreignCopy([&] { return startXClient({QStringLiteral("serve-clipboard"), c.owner}); });
        EXPECT_EQ(pasteboard.string(), c.text);
        EXPECT_FALSE(pasteboard.image().has_value());
    }
}

TEST_F(PasteboardX11, ACopyOutlivesItsOwner)
{
    // The owner quits 50 ms after copying; what it copied was read when it copied.
    auto owner = foreignCopy([] {
        return startXClient({QStringLiteral("quit-after"), QStringLiteral("50"), QStringLiteral("UTF8_STRING=short-lived")});
    });
    EXPECT_EQ(pasteboard.string(), QStringLiteral("short-lived"));
    const qint64 count = pasteboard.changeCount();
    ASSERT_TRUE(waitUntil([&] { return owner->process().state() == QProcess::NotRunning; }));
    // Gives a pending notice about the vanished owner a chance to be handled; without it the
    // checks below could pass too early.
    QCoreApplication::processEvents();
    EXPECT_EQ(pasteboard.string(), QStringLiteral("short-lived"));
    EXPECT_EQ(pasteboard.changeCount(), count) << "an owner leaving is no new state";
}

TEST_F(PasteboardX11, OurWriteTakesTheClipboardRightAfterAnotherClientsCopy)
{
    // xclip takes the clipboard with a timestamp the app has not seen yet; each write right
    // after it must still really be ours.
    for (int i = 0; i < 50; ++i) {
        SCOPED_TRACE(i);
        // foreignCopy is not used here on purpose: it would wait until the pasteboard had noticed
        // the copy, and the case under test is a write before that.
        auto xclip = xclipOffer("theirs " + QByteArray::number(i), QStringLiteral("UTF8_STRING"));
        // Asks the X server directly who owns the clipboard, so the write starts once xclip really
        // has it.
        ASSERT_TRUE(waitUntil([] { return clipboardOwner() == OwnerKind::other; }));
        PasteboardContent content;
        content.text = QStringLiteral("ours %1").arg(i);
        ASSERT_TRUE(pasteboard.write(content));
        QByteArray out;
        // Read through another client, because the pasteboard could answer from its own content
        // even if the server still named xclip as owner.
        ASSERT_TRUE(xclipRead(QStringLiteral("UTF8_STRING"), &out));
        EXPECT_EQ(QString::fromUtf8(out), QStringLiteral("ours %1").arg(i));
    }
}

TEST_F(PasteboardX11, LargeTextArrivesThroughIncrementalTransfer)
{
    // 8 MiB, with different first and last bytes so that a lost beginning or end shows up. The
    // text is pure ASCII, so 8388608 bytes must become exactly as many UTF-16 units.
    QByteArray big(8 * 1024 * 1024, 'x');
    big[0] = 'A';
    big[big.size() - 1] = 'Z';
    auto xclip = foreignCopy([&] { return xclipOffer(big, QStringLiteral("UTF8_STRING")); });
    const auto text = pasteboard.string();
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(text->size(), big.size());
    EXPECT_TRUE(text->startsWith(u'A') && text->endsWith(u'Z'));
}

TEST_F(PasteboardX11, ClearingAnotherApplicationsCopyCountsOnceAndReadsAsNothing)
{
    auto xclip = foreignCopy([] { return xclipOffer("theirs", QStringLiteral("UTF8_STRING")); });
    // Taken after the foreign copy was counted, so the clear brings before + 1 and the later write
    // before + 2.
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
    letTimePass(400);
    EXPECT_EQ(pasteboard.changeCount(), before + 2);
    QByteArray out;
    ASSERT_TRUE(xclipRead(QStringLiteral("UTF8_STRING"), &out));
    EXPECT_EQ(out, QByteArray("ours"));
}
