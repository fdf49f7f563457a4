/*
 * Pins down how text is trimmed, split, counted, compared and cased, how a small sketch of a text
 * rules out a search needle, and how regular expressions are built and run. The text helpers are
 * checked on literals picked for their edge cases. The sketch is checked on random pairs, with
 * platform::containsIgnoringCase as the reference answer. Patterns go through makeRegex first and
 * regexFinds second, so an invalid one has to survive both steps. The tests share no state and can
 * run in any order.
 */
#include "Marbletab/Utilities/RegexFactory.h"
#include "Marbletab/Utilities/TextSketch.h"
#include "Marbletab/Utilities/TextUtilities.h"
#include "Platform/CaseFolding.h"
#include "support/RandomText.h"

#include <QElapsedTimer>
#include <QRandomGenerator>

#include <gtest/gtest.h>

TEST(TextUtilities, WhitespaceSetIsZsTabsAndNewlines)
{
    for (char16_t c : {u' ', u'\t', u'\n', u'\v', u'\f', u'\r', u'\u0085', u'\u00A0', u'\u2003', u'\u2028', u'\u2029'})
        EXPECT_TRUE(isWhitespaceOrNewline(QChar(c))) << int(c);
    // The zero width space looks like a space by name but is not in the set, and neither is a
    // control character outside the tab and newline group.
    for (char16_t c : {u'a', u'_', u'\u200B', u'\u0001'})
        EXPECT_FALSE(isWhitespaceOrNewline(QChar(c))) << int(c);
    EXPECT_EQ(trimmedWhitespace(u"\u2028 \t x y \u00A0\r\n"), u"x y");
}

TEST(TextUtilities, WordsSplitOnlyAtWhitespace)
{
    // A run of separators counts as one cut and those at the ends yield no empty words. The words
    // are views into the text, which is a literal here and so outlives them; views into a
    // temporary string would dangle.
    const QList<QStringView> words = splitWords(u"  hello_world\t\tmy-var\u2029x  ");
    ASSERT_EQ(words.size(), 3);
    EXPECT_EQ(words[0], u"hello_world");
    EXPECT_EQ(words[1], u"my-var");
    EXPECT_EQ(words[2], u"x");
    EXPECT_TRUE(splitWords(u" \n ").isEmpty());
}

TEST(TextUtilities, GraphemesCountUserPerceivedCharacters)
{
    const QString thumbsUp = QStringLiteral("👍🏽");           // two scalars, four UTF-16 units
    const QString family = QStringLiteral("👨‍👩‍👧");             // ZWJ sequence
    const QString composed = QStringLiteral("e\u0301");        // e + combining acute
    EXPECT_EQ(graphemeCount(thumbsUp), 1);
    EXPECT_EQ(graphemeCount(family), 1);
    EXPECT_EQ(graphemeCount(composed), 1);
    EXPECT_EQ(graphemeCount(u"a\r\nb"), 3);                    // CR LF is one character
    EXPECT_EQ(graphemeCount(u""), 0);
    EXPECT_EQ(graphemeCountUpTo(u"abcdef", 3), 3);
    // Twelve UTF-16 units but three characters: the limit counts characters.
    EXPECT_EQ(graphemeCountUpTo(QString(thumbsUp + thumbsUp + thumbsUp), 2), 2);

    // A long text is counted in pieces cut after line feeds: clusters and CR LF pairs on either
    // side of a cut count as in one piece.
    for (const QString& line : {QStringLiteral("x👍🏽e\u0301 \r\n"), QStringLiteral("\n\r\n👨‍👩‍👧y"), QStringLiteral("é\n")}) {
        // Makes the text longer than three stretches of 64 * 1024 units. The first line has 10
        // units and 5 characters, so it is repeated 196608 / 10 + 7 = 19667 times, for 98335
        // characters.
        const qsizetype lines = 3 * 64 * 1024 / line.size() + 7;
        const QString text = line.repeated(lines);
        // Multiplying is valid because no cluster spans two copies: each line ends in a line feed,
        // or in a letter followed by one.
        const qsizetype total = graphemeCount(line) * lines;
        EXPECT_EQ(graphemeCount(text), total) << line.toStdString();
        // A limit just short of the total is reached only near the end, after the count has
        // crossed the earlier cuts.
        EXPECT_EQ(graphemeCountUpTo(text, total - 3), total - 3) << line.toStdString();
    }

    // The CR LF pair is kept whole, so two characters take three units.
    EXPECT_EQ(leftGraphemes(u"a\r\nbc", 2), u"a\r\n");
    EXPECT_EQ(leftGraphemes(QString(thumbsUp + u"x"), 1), thumbsUp);
    EXPECT_EQ(leftGraphemes(u"ab", 5), u"ab");
}

TEST(TextUtilities, NfcEqualityAndCapitalisation)
{
    EXPECT_TRUE(nfcEquals(QStringLiteral("Caf\u00E9"), QStringLiteral("Cafe\u0301")));
    EXPECT_FALSE(nfcEquals(QStringLiteral("Cafe"), QStringLiteral("Café")));
    // Upper-casing can lengthen a text: six letters become seven.
    EXPECT_EQ(upperCased(QStringLiteral("straße")), QStringLiteral("STRASSE"));
    // The rest of each word is lowered, and the whitespace between words stays exactly as it was,
    // double space included.
    EXPECT_EQ(capitalized(u"hELLO  wORLD\tfoo\nbar"), QStringLiteral("Hello  World\tFoo\nBar"));
    EXPECT_EQ(capitalizedWord(u"mIxEd"), QStringLiteral("Mixed"));
    EXPECT_EQ(capitalizedWord(u"𝐚bc"), QStringLiteral("𝐚bc")); // non-BMP first character survives
}

// A sketch never rules out a text that holds the needle, and a letter or digit it accepts alone
// is held: random texts over letters whose folding is unusual, digits and other scripts.
TEST(TextSketch, RulesOutOnlyTextsWithoutTheNeedleAndDecidesLettersAlone)
{
    const QString alphabet = QStringLiteral("aAbBkKsSzZ09ßẞσςΣİıiIéÉ жЖ東한- \u212A\u017F\U0001F600");
    // A fixed seed gives the same pairs on every run, so a failure can be repeated.
    QRandomGenerator random(11);
    const auto text = [&](int maxLength) { return randomText(random, alphabet, maxLength); };
    int ruledOut = 0;
    for (int round = 0; round < 40000; ++round) {
        const QString haystack = text(16);
        const QString needle = text(3);
        if (needle.isEmpty() || !TextSketch::isUsable(needle))
            continue;
        const bool holds = platform::containsIgnoringCase(haystack, needle);
        const bool may = TextSketch::of(haystack).mayContain(TextSketch::of(needle));
        // The sketch may say yes wrongly but never no wrongly: a no for a text that holds the
        // needle would hide a match from the search.
        ASSERT_TRUE(may || !holds) << haystack.toStdString() << " / " << needle.toStdString();
        // For these needles the yes has to be right too, since no look at the text itself follows.
        if (TextSketch::decidesAlone(needle)) {
            ASSERT_EQ(may, holds) << haystack.toStdString() << " / " << needle.toStdString();
        }
        ruledOut += !may;
    }
    // A sketch that said yes to everything would pass the first assertion above; this one demands
    // that it is of use.
    EXPECT_GT(ruledOut, 10000) << "it rules out texts at all";
    EXPECT_FALSE(TextSketch::isUsable(QStringLiteral("\U0001F600")));
    EXPECT_TRUE(TextSketch::decidesAlone(QStringLiteral("K")));
    EXPECT_FALSE(TextSketch::decidesAlone(QStringLiteral("ж")));
}

TEST(RegexFactory, AnchorsAndDotFollowTheIcuDialect)
{
    const QRegularExpression anchored = makeRegex(QStringLiteral("^abc$"));
    EXPECT_TRUE(regexFinds(anchored, u"abc"));
    for (QStringView ending : {u"\n", u"\r\n", u"\r", u"\u2028", u"\u0085"})
        EXPECT_TRUE(regexFinds(anchored, QString(u"abc" + ending.toString()))) << ending.toString().toStdString();
    // The end anchor allows for one final line ending, not two.
    EXPECT_FALSE(regexFinds(anchored, u"abc\n\n"));
    EXPECT_FALSE(regexFinds(anchored, u"abc\ndef"));
    EXPECT_FALSE(regexFinds(makeRegex(QStringLiteral("a.b")), u"a\nb"));
    EXPECT_FALSE(regexFinds(makeRegex(QStringLiteral("a.b")), u"a\u2028b"));
    EXPECT_TRUE(regexFinds(makeRegex(QStringLiteral("\\d")), u"\u0663")); // Arabic-Indic three
    EXPECT_TRUE(regexFinds(makeRegex(QStringLiteral("password"), true), u"PASSWORD"));
    EXPECT_FALSE(regexFinds(makeRegex(QStringLiteral("password")), u"PASSWORD"));
}

TEST(RegexFactory, InvalidAndRunawayPatternsAreNoMatch)
{
    EXPECT_FALSE(makeRegex(QStringLiteral("(")).isValid());
    // The text is full of the very character, yet an invalid pattern simply finds nothing.
    EXPECT_FALSE(regexFinds(makeRegex(QStringLiteral("(")), u"((("));

    // Catastrophic backtracking must end on PCRE2's limits, not hang.
    const QString text = QString(100000, u'a') + u'!';
    QElapsedTimer timer;
    timer.start();
    // The run of letters can be divided between the nested quantifiers in exponentially many ways,
    // and the closing "!" makes each of them fail. Giving up and finding nothing both read as
    // false, so only the timer tells a hang apart.
    EXPECT_FALSE(regexFinds(makeRegex(QStringLiteral("^(a+)+$")), text));
    EXPECT_FALSE(regexFinds(makeRegex(QStringLiteral("(a|aa)*(a|aa)*(a|aa)*b")), text));
    EXPECT_LT(timer.elapsed(), 30000); // generous: guards against a hang, not a speed target
}
