/*
 * Checks how a copied text is sorted into link, e-mail, colour, phone, code or plain text. The
 * first test fixes the order of the rules with texts that fit more than one, the second probes the
 * limits of the symbol-ratio rule, and the last feeds in very long texts to show that detection
 * ends.
 */
#include "Marbletab/Models/ClipboardItem.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

TEST(ContentDetection, Cascade)
{
    // Near misses stand beside matches: hex colours have 3, 4, 6 or 8 digits, so "#12345" stays
    // text, and three indented lines make code where two do not. Colours and phone numbers may
    // have white space around them, but a phone number inside a sentence does not count.
    const std::pair<QString, ContentType> cases[] = {
        {"https://example.com/path?q=1", ContentType::url},
        {"HTTPS://EXAMPLE.COM", ContentType::url},
        {"https://example.com\n", ContentType::url},
        {"www.example.com/x", ContentType::url},
        {" https://example.com", ContentType::text},          // the link test does not trim
        {"https://user@example.com", ContentType::url},       // link wins over e-mail
        {"https://example.com/{id}", ContentType::url},       // link wins over code
        {"ann@example.com", ContentType::email},
        {"ann@example.com, bob@example.com", ContentType::text},
        {"#FFF", ContentType::color}, {"#ffff", ContentType::color}, {"#A1B2C3", ContentType::color},
        {"#a1b2c3d4", ContentType::color}, {"#12345", ContentType::text}, {"#bad", ContentType::color},
        {"#cafe", ContentType::color}, {"C0FFEE", ContentType::color}, {"  #fff \n", ContentType::color},
        {"rgb(255, 128, 0)", ContentType::color}, {"RGBA(0,0,0,0.5)", ContentType::color},
        {"rgb(1,2,3,0.5)", ContentType::color}, {"rgba(1,2,3)", ContentType::color},
        {"rgb(1000,0,0)", ContentType::text},
        {"+44 20 7946 0958", ContentType::phone},
        {"  +1 650-253-0000 \n", ContentType::phone},
        {"Call me at +1 650-253-0000 today", ContentType::text},
        {"123456", ContentType::text},                        // no colour, too short for a phone
        {"let x be an ordinary sentence", ContentType::code},
        {"a brace } in prose", ContentType::code},
        {"one\n    two\n    three\n\tfour", ContentType::code},
        {"one\n    two\n    three", ContentType::text},
        {"aaaaaaaaaaaaaaaaa+-*", ContentType::text},
        {"", ContentType::text},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(ClipboardItem::detectContentType(text), expected) << text.toStdString();
}

TEST(ContentDetection, SymbolRatioBoundary)
{
    // 3 symbols: 21 characters is code, 20 is not, 30 (ratio exactly 0.1) is not.
    EXPECT_EQ(ClipboardItem::detectContentType(QString(18, u'a') + QStringLiteral("+-*")), ContentType::code);
    EXPECT_EQ(ClipboardItem::detectContentType(QString(17, u'a') + QStringLiteral("+-*")), ContentType::text);
    EXPECT_EQ(ClipboardItem::detectContentType(QString(27, u'a') + QStringLiteral("+-*")), ContentType::text);
    EXPECT_EQ(ClipboardItem::detectContentType(QString(26, u'a') + QStringLiteral("+-*")), ContentType::code);
    // Characters are grapheme clusters: 18 emoji + 3 symbols = 21 characters.
    QString emoji;
    for (int i = 0; i < 18; ++i)
        emoji += QStringLiteral("👍🏽");
    // Counted in UTF-16 units the text would be 18 × 4 + 3 = 75 long, with a share of 0.04, and
    // would come out as plain text.
    EXPECT_EQ(ClipboardItem::detectContentType(emoji + QStringLiteral("+-*")), ContentType::code);
}

TEST(ContentDetection, LargeAndHostileTextsFinish)
{
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(ClipboardItem::detectContentType(QStringLiteral("https://") + QString(1 << 20, u'a')), ContentType::url);
    // This text and the next resemble an e-mail address for about a million characters and fail
    // only near the end, where a pattern that backtracks could take extremely long.
    EXPECT_EQ(ClipboardItem::detectContentType(QString(1 << 20, u'a') + QStringLiteral("@b")), ContentType::text);
    EXPECT_EQ(ClipboardItem::detectContentType(QStringLiteral("a@") + QString(1 << 20, u'.') + u'!'), ContentType::text);
    EXPECT_EQ(ClipboardItem::detectContentType(QString(1 << 20, u'5')), ContentType::text);
    EXPECT_LT(timer.elapsed(), 60000); // a hang guard, not a speed target (see bench/Marbletab/Models)
}
