// The clipboard's text and file-list forms, decoded without a window system.
#include "Platform/CompoundText.h"
#include "Platform/HtmlText.h"
#include "Platform/ImageDecodeBudget.h"
#include "Platform/Pasteboard.h"
#include "support/PictureBomb.h"

#include <QBuffer>
#include <QImageReader>

#include <gtest/gtest.h>

using platform::Pasteboard;

// An escape sequence switches the character set for the bytes after it. ESC % G opens UTF-8 and
// ESC % @ leaves it, so E2 9C 93 between them is one ✓, while a lone E9 outside is é from the
// Latin-1 right half.
TEST(PasteboardFormats, CompoundTextDecodesLatin1AndUtf8Segments)
{
    struct Case {
        QByteArray bytes;
        // No value means the decoder turned the bytes down; empty input is a success with empty
        // text, and the comparison keeps the two apart.
        std::optional<QString> text;
    };
    const Case cases[] = {
        {"plain ascii", QStringLiteral("plain ascii")},
        {"caf\xe9 \xbd", QString::fromUtf8("café ½")},                                 // Latin-1 right half
        {"a\x1b-Ab\x1b(Bc", QStringLiteral("abc")},                                   // designating the defaults
        {"x \x1b%G\xe2\x9c\x93 \xce\xbb\x1b%@ y", QString::fromUtf8("x ✓ λ y")},       // a UTF-8 segment
        {"\x1b%G\xe2\x82\xac", QString::fromUtf8("€")},                               // unterminated at the end
        {"\x1b$(B\x30\x22", std::nullopt},                                           // JIS X 0208: not ours
        {"", QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::decodeCompoundText(c.bytes), c.text) << c.bytes.toHex().toStdString();
}

TEST(PasteboardFormats, TheTextOfAnHtmlCopyAsReadersSeeIt)
{
    // Copies the UTF-16 units in the host's byte order, two bytes each: on a little-endian machine
    // '<' becomes 3C 00, which agrees with the mark FF FE.
    const auto utf16 = [](const QString& text, bool mark) {
        QByteArray bytes = mark ? QByteArray("\xff\xfe", 2) : QByteArray();
        bytes.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
        return bytes;
    };
    struct Case {
        QByteArray html;
        QString text;
    };
    // Paragraphs and list items end up on lines of their own with no newline at the end, and style
    // and script contents drop out. A lone E9 is not valid UTF-8, so the last café case needs the
    // Latin-1 reading that its meta tag declares.
    const Case cases[] = {
        {"<p>Quarterly <b>report</b></p><p>caf&eacute; &amp; &lt;tea&gt;</p>", QStringLiteral("Quarterly report\ncafé & <tea>")},
        {"<meta charset=\"utf-8\"><ul><li>one</li><li>two</li></ul>", QStringLiteral("one\ntwo")},
        {"<html><head><style>p{color:red}</style><script>alert(1)</script></head><body>only&nbsp;this</body></html>",
         QStringLiteral("only this")},
        {"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=iso-8859-1\"><span>caf\xe9</span>", QStringLiteral("café")},
        {utf16(QStringLiteral("<div>Grüße ✓</div>"), true), QStringLiteral("Grüße ✓")},   // a browser's copy
        {utf16(QStringLiteral("<div>no mark</div>"), false), QStringLiteral("no mark")},
        {"<img src=\"https://127.0.0.1:9/x.png\">", QString()},
        {"", QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::plainTextOfHtml(c.html), c.text) << c.html.toHex().toStdString();
}

TEST(PasteboardFormats, FileListsInEveryFormFileManagersUse)
{
    // Expected paths are in decoded form: the %20 in the lists has to come out as the blank in "a
    // b.txt".
    const QList<QUrl> two{QUrl::fromLocalFile(QStringLiteral("/tmp/a b.txt")), QUrl::fromLocalFile(QStringLiteral("/x.png"))};
    EXPECT_EQ(Pasteboard::fileURLsFromURIList("# comment\r\nfile:///tmp/a%20b.txt\r\nfile:///x.png\r\n"), two);
    // The first line names the operation; copy and cut give the same list, so the result does not
    // tell which it was.
    EXPECT_EQ(Pasteboard::fileURLsFromCopiedFiles("copy\nfile:///tmp/a%20b.txt\nfile:///x.png"), two);
    EXPECT_EQ(Pasteboard::fileURLsFromCopiedFiles("cut\nfile:///tmp/a%20b.txt\nfile:///x.png\n"), two);
    EXPECT_EQ(Pasteboard::fileURLsFromNautilusText(
                  QStringLiteral("x-special/nautilus-clipboard\ncopy\nfile:///tmp/a%20b.txt\nfile:///x.png\n")),
              two);

    // Anything that is not a list of local files only is no file copy.
    EXPECT_FALSE(Pasteboard::fileURLsFromURIList("file:///a\r\nhttps://example.org/\r\n"));
    // A list without a single URL tests false rather than coming back empty.
    EXPECT_FALSE(Pasteboard::fileURLsFromURIList("\r\n"));
    EXPECT_FALSE(Pasteboard::fileURLsFromCopiedFiles("file:///a"));        // no operation line
    EXPECT_FALSE(Pasteboard::fileURLsFromCopiedFiles("copy\n"));
    EXPECT_FALSE(Pasteboard::fileURLsFromNautilusText(QStringLiteral("x-special/nautilus-clipboard\nfile:///a")));
    EXPECT_FALSE(Pasteboard::fileURLsFromNautilusText(QStringLiteral("copy\nfile:///a")));
}

TEST(PasteboardFormats, FileListsAsRealFileManagersSendThem)
{
    using namespace Qt::StringLiterals;
    const QList<QUrl> two{QUrl::fromLocalFile(u"/home/ada/Report 2026.pdf"_s), QUrl::fromLocalFile(u"/home/ada/x.png"_s)};
    // Built by count, because a NUL inside a literal would end the QByteArray made from it.
    const QByteArray nul(1, '\0');
    struct Case {
        const char* sender;
        QByteArray uriList;
    };
    // In the second case the NULs touch the last URL with no line end between, so they have to be
    // taken off the line itself.
    const Case cases[] = {
        {"PCManFM: CRLF, then the C string's NUL", "file:///home/ada/Report%202026.pdf\r\nfile:///home/ada/x.png\r\n" + nul},
        {"PCManFM with several NULs", "file:///home/ada/Report%202026.pdf\r\nfile:///home/ada/x.png" + nul + nul},
        {"Nautilus, Thunar: CRLF after every line", "file:///home/ada/Report%202026.pdf\r\nfile:///home/ada/x.png\r\n"},
        {"Dolphin, Qt: CRLF between lines", "file:///home/ada/Report%202026.pdf\r\nfile:///home/ada/x.png"},
        {"LF only, blank lines and trailing blanks", "\nfile:///home/ada/Report%202026.pdf  \n\n\tfile:///home/ada/x.png\n\n"},
        {"comments before, between and after", "# copied\r\nfile:///home/ada/Report%202026.pdf\r\n#\r\nfile:///home/ada/x.png\r\n# end\r\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Pasteboard::fileURLsFromURIList(c.uriList), two) << c.sender;

    // The GNOME list from the same senders carries the same padding.
    EXPECT_EQ(Pasteboard::fileURLsFromCopiedFiles("copy\nfile:///home/ada/Report%202026.pdf\nfile:///home/ada/x.png" + nul),
              two);
    EXPECT_FALSE(Pasteboard::fileURLsFromURIList(nul + nul + "\r\n# nothing\r\n")) << "only padding is no list";
}

TEST(PasteboardFormats, APictureBombIsCheckedScaledDownAndKeptAsItCame)
{
    // 7 000 × 7 000 pixels in 140 kB: 196 MB decoded in full.
    const QByteArray bomb = picturebomb::png(7000, 7000);
    ASSERT_LT(bomb.size(), 1 << 20);
    std::optional<platform::PasteboardImage> image;
    // Staying under 64 MB rules out a full decode during the check. The result is assigned to the
    // outer variable, so it can be examined once the measurement is over.
    EXPECT_LT(picturebomb::peakGrowthMB([&] { image = platform::PasteboardImage::fromData(bomb); }), 64);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size, QSize(7000, 7000));
    EXPECT_EQ(image->bytes, bomb);
    // Half the file keeps the header and with it the size, so refusing it takes reading the pixel
    // data.
    EXPECT_FALSE(platform::PasteboardImage::fromData(bomb.left(bomb.size() / 2))) << "a damaged one is refused";
    EXPECT_TRUE(platform::ImageDecodeBudget::fromData(bomb).isNull()) << "and never decoded in full";
}

TEST(PasteboardFormats, APictureBombBeyondTheDecodeLimitIsKeptWithoutReadingItsPixels)
{
    // 10 001 × 10 000 pixels: even read through scaled down, every row is inflated (a 40 000 ×
    // 40 000 one took 20 s of CPU).
    const QByteArray bomb = picturebomb::png(10'001, 10'000);
    // At 100 010 000 pixels this is just too large; a 9990 × 9990 picture, 99 800 100 pixels, is
    // still read scaled down in the PictureDecode tests.
    const auto image = platform::PasteboardImage::fromData(bomb);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size, QSize(10'001, 10'000)) << "the size its header gives";
    EXPECT_EQ(image->bytes, bomb);
    // Its pixels are never read, so not even a damaged one is told apart.
    const auto truncated = platform::PasteboardImage::fromData(bomb.left(bomb.size() / 2));
    // The header comes first in a PNG, so half the file still gives the full size.
    ASSERT_TRUE(truncated);
    EXPECT_EQ(truncated->size, QSize(10'001, 10'000));

    QByteArray input = bomb;
    // QBuffer works on the array it is pointed to and the reader on the buffer, so both have to
    // outlive the reader; declaring them in this order sees to that.
    QBuffer buffer(&input);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Asking for a small box does not help: the source's own size decides.
    EXPECT_TRUE(platform::ImageDecodeBudget::readScaled(reader, QSize(256, 256)).isNull());
}
