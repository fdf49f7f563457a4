/*
 * Compares a scanner fed UTF-8 in pieces with a search of the whole text. Random texts and needles
 * are built from words with awkward case forms, containsIgnoringCase gives the expected answer,
 * and the same bytes are then scanned under several piece sizes.
 */
#include "Platform/ObjectStore/FoldedTextScanner.h"
#include "Platform/CaseFolding.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <random>

using platform::FoldedTextScanner;

namespace {

// The text fed in pieces of the given sizes in bytes, taken in turn.
bool scan(FoldedTextScanner& scanner, const QByteArray& utf8, const std::vector<int>& sizes)
{
    qsizetype offset = 0;
    for (size_t turn = 0; offset < utf8.size(); ++turn) {
        // The sizes repeat in a cycle, and the last piece is shortened to what remains.
        const qsizetype size = std::min<qsizetype>(sizes[turn % sizes.size()], utf8.size() - offset);
        scanner.feed(QByteArrayView(utf8).sliced(offset, size));
        offset += size;
    }
    return scanner.finish();
}

} // namespace

// Pieces cut inside characters of two, three and four bytes, and matches across any number of
// pieces, answer as the whole folded text does.
TEST(FoldedTextScanner, AnswersAsTheWholeFoldedTextWhereverThePiecesEnd)
{
    // Case forms can differ in encoded length: the Kelvin sign U+212A takes three bytes, a plain K
    // one.
    const QStringList words{QString::fromUtf8("Straße"), "STRASSE", QString::fromUtf8("ſtraße"), "Kelvin",
                            QString::fromUtf8("\u212Aelvin"), QString::fromUtf8("ΣΟΦΌΣ"), QString::fromUtf8("σοφός"),
                            QString::fromUtf8("東京"), QString::fromUtf8("😀👍🏽"), QString::fromUtf8("𐐀𐐨"), "report",
                            "x"};
    // The fixed seed lets a failing round be repeated.
    std::mt19937 random(36);
    const auto below = [&](int bound) { return std::uniform_int_distribution<int>(0, bound - 1)(random); };
    for (int round = 0; round < 300; ++round) {
        QString text;
        // Adds one to 40 words, so the text is never empty and below() gets a positive bound.
        for (int i = below(40); i >= 0; --i)
            text += words[below(int(words.size()))] + (below(3) ? u' ' : u'-');
        QString needle = text.mid(below(int(text.size())), 1 + below(12));
        if (below(2))
            needle = below(2) ? needle.toUpper() : needle.toLower();
        // A whole word may be missing from the text, which gives negative cases too.
        if (below(4) == 0)
            needle = words[below(int(words.size()))];
        if (!needle.isValidUtf16())
            continue; // a pair cut in half
        const bool expected = platform::containsIgnoringCase(text, needle);
        // One scanner serves all the size lists, so each finish() must leave it ready for a new
        // text.
        FoldedTextScanner scanner(needle);
        const QByteArray utf8 = text.toUtf8();
        for (const std::vector<int>& sizes : {std::vector<int>{1}, {2}, {3}, {5, 1, 7}, {64}, {1 << 20}})
            ASSERT_EQ(scan(scanner, utf8, sizes), expected)
                << "\"" << needle.toStdString() << "\" in \"" << text.toStdString() << "\", pieces of " << sizes[0];
    }
    FoldedTextScanner empty{QString()};
    EXPECT_TRUE(scan(empty, "anything", {3})) << "an empty needle is in every text";
}
