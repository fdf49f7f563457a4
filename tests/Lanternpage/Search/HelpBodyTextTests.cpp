// Markdown turned into readable plain text line by line, and inline markers stripped.
#include "Lanternpage/Search/HelpBodyText.h"

#include <gtest/gtest.h>

using namespace lanternpage;

TEST(HelpBodyText, ReadablePlainTextTreatsEachKindOfLine)
{
    const std::pair<QString, QString> cases[] = {
        {"## Heading with **bold**  ", "Heading with bold"},
        {"> quoted `code`", "quoted code"},
        {">> nested", "> nested"},
        {"- **Bold** item", "\u2022\tBold item"},
        {"* star item", "\u2022\tstar item"},
        {"+ plus item", "\u2022\tplus item"},
        {"-dash without blank", "-dash without blank"},
        {"12. see [the guide](https://example.com/x)", "12.\tsee the guide"},
        {"1.5 is not a list", "1.5 is not a list"},
        {"<!-- a comment", ""},
        {"   ", ""},
        {"~~gone~~ ![alt text](pic.png) kept", "gone alt text kept"},
        // A table reads as its cells; its delimiter row is no text.
        {"| keys | what they **do** |", "keys\twhat they do"},
        {"|---|:--:|", ""},
        {"| :--- | ---: |", ""},
        {"| a |", "a"},
    };
    for (const auto& [markdown, expected] : cases) {
        SCOPED_TRACE(markdown.toStdString());
        QString output = HelpBodyText::readablePlainText(markdown);
        EXPECT_EQ(output, expected);
    }
}

TEST(HelpBodyText, FencedCodeIsKeptVerbatimAndFencesVanish)
{
    const QString markdown = "Intro\n```\n  indented *stars*\n# not a heading\n```\n<!-- one\nsecond line -->\n~~~\nnever closed\n  - kept";
    EXPECT_EQ(HelpBodyText::readablePlainText(markdown),
              "Intro\n  indented *stars*\n# not a heading\nsecond line -->\nnever closed\n  - kept");
}

TEST(HelpBodyText, InlineMarkersLeaveTheirWords)
{
    EXPECT_EQ(HelpBodyText::stripInlineMarkers("![logo](a.png) and [link](http://x.y/(z) `c` ~~s~~ _u_ #h |t|"),
              "logo and link c s _u_ #h |t|");
    EXPECT_EQ(HelpBodyText::stripInlineMarkers("[ref][1] <http://a.b> <b>tag</b>"), "[ref][1] <http://a.b> <b>tag</b>");
}
