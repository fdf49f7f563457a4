// Loose matching for the settings search: case and accents ignored, matches mapped back to the
// original text.
#include "Marbletab/Utilities/FoldedText.h"

#include <gtest/gtest.h>

namespace {

using Ranges = QList<std::pair<qsizetype, qsizetype>>;

Ranges find(const QString& text, const QString& needle)
{
    return FoldedText(text).occurrences(FoldedText::fold(needle));
}

} // namespace

TEST(FoldedText, MatchesIgnoreCaseAndAccentsAndMarkTheOriginalCharacters)
{
    struct Case {
        QString text;
        QString needle;
        Ranges ranges;
    };
    const std::vector<Case> cases{
        {QStringLiteral("Block password fields"), QStringLiteral("PASS"), {{6, 4}}},
        {QStringLiteral("Résumé"), QStringLiteral("resume"), {{0, 6}}},
        {QStringLiteral("Resume"), QStringLiteral("RÉSU"), {{0, 4}}},
        // Decomposed input: the accent is a character of its own, and belongs to the match.
        {QStringLiteral("Cafe\u0301 time"), QStringLiteral("café"), {{0, 5}}},
        {QStringLiteral("Show tabs, show search"), QStringLiteral("show"), {{0, 4}, {11, 4}}},
        {QStringLiteral("aaaa"), QStringLiteral("aa"), {{0, 2}, {2, 2}}},
        {QStringLiteral("😀 Emoji"), QStringLiteral("emoji"), {{3, 5}}},
        {QStringLiteral("Allow quit"), QStringLiteral("cmd q"), {}},
        {QStringLiteral("Allow quit"), QString(), {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(find(c.text, c.needle), c.ranges) << c.text.toStdString() << " / " << c.needle.toStdString();
}
