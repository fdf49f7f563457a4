// Markdown read as its blocks and sentences, without markup, and inline markers stripped.
#include "Lanternpage/Search/HelpBodyText.h"

#include <gtest/gtest.h>

#include <ostream>

using namespace lanternpage;
using Block = HelpBodyText::Block;
using Kind = Block::Kind;

namespace lanternpage::HelpBodyText {
// gtest finds this through argument-dependent lookup, so it has to stay in the namespace of Block.
// The kind is printed as its number.
void PrintTo(const Block& block, std::ostream* out)
{
    *out << "{" << int(block.kind) << ", \"" << block.text.toStdString() << "\"}";
}
} // namespace lanternpage::HelpBodyText

TEST(HelpBodyText, EachKindOfLineReadsWithoutItsMarks)
{
    // Each input is a single line, and an empty list means that the line yields no block at all. A
    // list mark counts when a blank follows it, so "-dash" and "1.5" stay plain text. One quote
    // mark is removed per line, which leaves "> nested" from ">> nested".
    const std::pair<QString, QList<Block>> cases[] = {
        {"## Heading with **bold**  ", {{Kind::heading, "Heading with bold"}}},
        {"> quoted `code`", {{Kind::text, "quoted code"}}},
        {">> nested", {{Kind::text, "> nested"}}},
        {"- **Bold** item", {{Kind::text, "Bold item"}}},
        {"* star item", {{Kind::text, "star item"}}},
        {"+ plus item", {{Kind::text, "plus item"}}},
        {"-dash without blank", {{Kind::text, "-dash without blank"}}},
        {"12. see [the guide](https://example.com/x)", {{Kind::text, "see the guide"}}},
        {"1.5 is not a list", {{Kind::text, "1.5 is not a list"}}},
        {"<!-- a comment", {}},
        {"   ", {}},
        {"~~gone~~ ![alt text](pic.png) kept", {{Kind::text, "gone alt text kept"}}},
        // A table row reads as one line of its cells; the delimiter row is no text.
        {"| keys | what they **do** |", {{Kind::text, "keys \u2014 what they do"}}},
        {"|---|:--:|", {}},
        {"| :--- | ---: |", {}},
        {"| a |", {{Kind::text, "a"}}},
    };
    for (const auto& [markdown, expected] : cases) {
        SCOPED_TRACE(markdown.toStdString());
        EXPECT_EQ(HelpBodyText::readableBlocks(markdown), expected);
    }
}

// A heading never runs into the paragraph under it, a wrapped paragraph or list item is one block,
// and each table row stands alone: what a hit line is cut from.
TEST(HelpBodyText, BlocksFollowThePagesStructure)
{
    // Few blank lines are used on purpose of the check: a heading, a new list item, the end of a
    // quote and a table row must each start a new block without one.
    const QString markdown = "# Title\n"
                             "First line of a paragraph\n"
                             "wrapped onto a second.\n"
                             "\n"
                             "- An item that\n"
                             "  carries on.\n"
                             "- Next item.\n"
                             "> A quote\n"
                             "> over two lines.\n"
                             "After the quote.\n"
                             "| keys | what |\n"
                             "|---|---|\n"
                             "| Ctrl+Y | preview |\n"
                             "| Esc | close |\n";
    // The fourteen lines give nine blocks. Wrapped lines are joined by one space and lose their
    // indentation, so "- An item that" and "  carries on." become "An item that carries on.",
    // while the blank line and the delimiter row give nothing.
    EXPECT_EQ(HelpBodyText::readableBlocks(markdown),
              (QList<Block>{{Kind::heading, "Title"},
                            {Kind::text, "First line of a paragraph wrapped onto a second."},
                            {Kind::text, "An item that carries on."},
                            {Kind::text, "Next item."},
                            {Kind::text, "A quote over two lines."},
                            {Kind::text, "After the quote."},
                            {Kind::text, "keys \u2014 what"},
                            {Kind::text, "Ctrl+Y \u2014 preview"},
                            {Kind::text, "Esc \u2014 close"}}));
}

TEST(HelpBodyText, FencedCodeIsKeptVerbatimAndFencesVanish)
{
    // Both fence styles appear, and the second is left open, so the code runs to the end of the
    // text. The comment spans two lines to show that the line opening it is dropped while the next
    // one is read as text.
    const QString markdown = "Intro\n```\n  indented *stars*\n# not a heading\n```\n<!-- one\nsecond line -->\n~~~\nnever closed\n  - kept";
    // Each line of code is a block of its own and keeps its indentation, stars and hash, where the
    // same marks outside a fence would be read as markup.
    EXPECT_EQ(HelpBodyText::readableBlocks(markdown),
              (QList<Block>{{Kind::text, "Intro"},
                            {Kind::code, "  indented *stars*"},
                            {Kind::code, "# not a heading"},
                            {Kind::text, "second line -->"},
                            {Kind::code, "never closed"},
                            {Kind::code, "  - kept"}}));
}

TEST(HelpBodyText, SentencesEndWhereTheTextSaysSo)
{
    // A stop, question mark or exclamation mark followed by a blank ends a sentence, and that
    // blank belongs to neither side. Semicolons and colons do not split, and a last part without a
    // stop is still returned. Headings and code come back whole even with a stop inside, as in "cd
    // build. && make".
    const std::pair<Block, QStringList> cases[] = {
        {{Kind::text, "Press Super+Shift+V (the default global shortcut). Tovan opens next to your cursor."},
         {"Press Super+Shift+V (the default global shortcut).", "Tovan opens next to your cursor."}},
        {{Kind::text, "Is it on? Yes! Then paste."}, {"Is it on?", "Yes!", "Then paste."}},
        {{Kind::text, "One sentence; with a clause: and more"}, {"One sentence; with a clause: and more"}},
        {{Kind::heading, "A heading. With a stop"}, {"A heading. With a stop"}},
        {{Kind::code, "cd build. && make"}, {"cd build. && make"}},
    };
    for (const auto& [block, expected] : cases) {
        SCOPED_TRACE(block.text.toStdString());
        EXPECT_EQ(HelpBodyText::sentences(block), expected);
    }
}

TEST(HelpBodyText, InlineMarkersLeaveTheirWords)
{
    // A link target ends at the first closing parenthesis, so "(z" goes with the target and just
    // "link" is left. Underscores, hashes and pipes are not treated as inline markers and stay.
    EXPECT_EQ(HelpBodyText::stripInlineMarkers("![logo](a.png) and [link](http://x.y/(z) `c` ~~s~~ _u_ #h |t|"),
              "logo and link c s _u_ #h |t|");
    // Square brackets are unwrapped when a target in parentheses follows directly. Reference
    // links, angle-bracket addresses and HTML tags therefore come back unchanged.
    EXPECT_EQ(HelpBodyText::stripInlineMarkers("[ref][1] <http://a.b> <b>tag</b>"), "[ref][1] <http://a.b> <b>tag</b>");
}
