#include "Platform/CaseFolding.h"
#include "support/RandomText.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

using platform::caseFolded;
using platform::containsAsciiIgnoringCase;
using platform::containsIgnoringCase;

TEST(CaseFolding, ContainmentIsQtsCaseInsensitiveSearchAndTheFoldsContainment)
{
    const QString kelvin = QStringLiteral("\u212A"), longS = QStringLiteral("\u017F"), emoji = QStringLiteral("\U0001F600");
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("Quarterly REPORT"), QStringLiteral("report")},
        {QStringLiteral("Straße"), QStringLiteral("STRASSE")},
        {QStringLiteral("ΣΊΣΥΦΟΣ"), QStringLiteral("σίσυφος")},
        {QStringLiteral("ς"), QStringLiteral("Σ")},
        {QStringLiteral("Café"), QStringLiteral("cafe")},
        {kelvin + QStringLiteral("ilo"), QStringLiteral("KILO")},
        {QStringLiteral("mi") + longS + QStringLiteral("s"), QStringLiteral("MISS")},
        {QStringLiteral("İstanbul"), QStringLiteral("istanbul")},
        {emoji + QStringLiteral("Ok"), QStringLiteral("ok")},
        {QStringLiteral("x") + emoji, emoji},
        {QStringLiteral("x") + emoji, QStringLiteral("x") + emoji.left(1)},
        {QStringLiteral("ab"), QStringLiteral("abc")},
        {QStringLiteral("abc"), QString()},
    };
    // The search folds neither text, yet answers as the folds would.
    const auto agrees = [](const QString& haystack, const QString& needle) {
        const bool holds = containsIgnoringCase(haystack, needle);
        return holds == haystack.contains(needle, Qt::CaseInsensitive)
            && holds == caseFolded(haystack).contains(caseFolded(needle));
    };
    for (const auto& [haystack, needle] : cases)
        EXPECT_TRUE(agrees(haystack, needle)) << haystack.toStdString() << " / " << needle.toStdString();

    // Random texts over letters whose folding is unusual, against Qt's search.
    const QString alphabet = QStringLiteral("aAkKsSßẞσςΣİıiIéÉ ") + kelvin + longS + emoji;
    QRandomGenerator random(7);
    const auto text = [&](int maxLength) { return randomText(random, alphabet, maxLength); };
    for (int round = 0; round < 20000; ++round) {
        const QString haystack = text(12);
        const QString needle = text(3);
        ASSERT_TRUE(agrees(haystack, needle)) << haystack.toStdString() << " / " << needle.toStdString();
    }
}

// Read from UTF-8 in place, an ASCII needle is decided as Qt decides it, except where a character
// outside ASCII could fold to ASCII: there the answer is left open.
TEST(CaseFolding, AsciiContainmentInUtf8IsQtsOwnOrOpen)
{
    const QString alphabet = QStringLiteral("aAkKsSzZ09 -\u212A\u017F\u00E9\U0001F600");
    const QString asciiAlphabet = QStringLiteral("aAkKsSzZ09 -");
    QRandomGenerator random(5);
    int open = 0;
    for (int round = 0; round < 20000; ++round) {
        const QString haystack = randomText(random, round % 2 ? alphabet : asciiAlphabet, 12);
        const QString needle = randomText(random, asciiAlphabet, 3);
        const std::optional<bool> inPlace =
            containsAsciiIgnoringCase(haystack.toUtf8(), needle.toLatin1().toLower());
        const bool holds = haystack.contains(needle, Qt::CaseInsensitive);
        if (!inPlace) {
            ASSERT_TRUE(!haystack.isEmpty() && !QtPrivate::isAscii(haystack)) << haystack.toStdString();
            ++open;
            continue;
        }
        ASSERT_EQ(*inPlace, holds) << haystack.toStdString() << " / " << needle.toStdString();
    }
    EXPECT_GT(open, 1000) << "texts outside ASCII are left open when the needle is not found";
    EXPECT_EQ(containsAsciiIgnoringCase(QStringLiteral("\u212Ailo").toUtf8(), "kilo"), std::nullopt);
    EXPECT_EQ(containsAsciiIgnoringCase(QStringLiteral("Caf\u00E9 KILO").toUtf8(), "kilo"), true);
}


// Every code point folds to one as long in UTF-16, and folding a fold changes nothing: a match
// found in a folded text is at the same place in the text, and folded texts compare as texts.
TEST(CaseFolding, AFoldKeepsEveryCharacterInItsPlace)
{
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        const char32_t folded = platform::foldedCodePoint(c);
        ASSERT_EQ(QChar::requiresSurrogates(folded), QChar::requiresSurrogates(c)) << std::hex << unsigned(c);
        ASSERT_EQ(platform::foldedCodePoint(folded), folded) << std::hex << unsigned(c);
    }
}
