// The help window's state: what a search lists and marks, the snippets, and where the selection
// goes.
#include "Lanternpage/ViewModel/HelpViewModel.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace lanternpage;

namespace {

HelpTopic topic(const QString& id, const QString& title, const QString& markdown, std::optional<QString> group = {})
{
    return {id, title, markdown, std::move(group)};
}

HelpContent threeTopics()
{
    return {{topic("a", "Alpha", "# Alpha\nFirst page.", "Start"), topic("b", "Beta", "Second page about café.", "Use"),
             topic("c", "Gamma", "See [the docs](https://example.com/hidden-word) for more café.", "Use")},
            "Help",
            std::nullopt};
}

QStringList ids(const QList<HelpTopic>& topics)
{
    QStringList result;
    for (const HelpTopic& t : topics)
        result << t.id;
    return result;
}

} // namespace

TEST(HelpViewModel, FiltersByTheTrimmedQueryWithoutFoldingAccents)
{
    HelpViewModel model(threeTopics());
    EXPECT_EQ(model.selection(), "a");
    EXPECT_EQ(model.filteredGroups().size(), 2);

    const std::pair<QString, QStringList> cases[] = {
        {" \n\t ", {"a", "b", "c"}},  // only white space: no search
        {"  PAGE ", {"a", "b"}},
        {"alp", {"a"}},               // the title
        {"CAFÉ", {"b", "c"}},
        {"cafe", {}},                 // no diacritic folding
        {"hidden-word", {"c"}},       // the raw Markdown, link targets too
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text.toStdString());
        model.setSearchText(text);
        EXPECT_EQ(ids(model.filteredTopics()), expected);
        EXPECT_EQ(model.isSearching(), !text.trimmed().isEmpty());
        EXPECT_EQ(model.hasNoSearchResults(), model.isSearching() && expected.isEmpty());
        EXPECT_EQ(model.searchHits().size(), model.isSearching() ? expected.size() : 0);
    }

    model.setSearchText("page");
    ASSERT_EQ(model.filteredGroups().size(), 2);
    EXPECT_EQ(ids(model.filteredGroups()[1].topics), QStringList{"b"});
    const std::optional<HelpSearchHit> beta = model.hit("b");
    ASSERT_TRUE(beta && beta->snippet);
    EXPECT_EQ(beta->snippet->text, "Second page about café.");
    EXPECT_EQ(beta->snippet->ranges, (QList<HighlightedText::Range>{{7, 4}}));
    EXPECT_FALSE(model.hit("c"));

    // Found only inside a link target: listed, but its plain text has no snippet.
    model.setSearchText("hidden-word");
    ASSERT_TRUE(model.hit("c"));
    EXPECT_FALSE(model.hit("c")->snippet);
    EXPECT_TRUE(model.hit("c")->highlightedTitle.ranges.isEmpty());
}

TEST(HelpViewModel, TheSelectionFollowsTheFilterOnlyWhenItMust)
{
    HelpViewModel model(threeTopics());
    QSignalSpy selectionChanges(&model, &HelpViewModel::selectionChanged);
    QSignalSpy searchChanges(&model, &HelpViewModel::searchTextChanged);

    model.setSearchText("café"); // only B and C
    model.reconcileSelectionWithFilter();
    EXPECT_EQ(model.selection(), "b");
    model.setSearchText("");
    model.reconcileSelectionWithFilter();
    EXPECT_EQ(model.selection(), "b");

    // Nothing found: the last topic stays selected and shown.
    model.setSearchText("no such words");
    model.reconcileSelectionWithFilter();
    EXPECT_EQ(model.selection(), "b");
    EXPECT_EQ(model.selectedTopic()->id, "b");
    EXPECT_TRUE(model.hasNoSearchResults());

    // An unknown id selects nothing, until the next reconciliation.
    model.setSearchText("");
    model.setSelection(QStringLiteral("zzz"));
    EXPECT_FALSE(model.selectedTopic());
    model.reconcileSelectionWithFilter();
    EXPECT_EQ(model.selection(), "a");

    // Setting an equal value notifies nobody.
    const qsizetype selections = selectionChanges.size();
    const qsizetype searches = searchChanges.size();
    model.setSelection(QStringLiteral("a"));
    model.setSearchText("");
    EXPECT_EQ(selectionChanges.size(), selections);
    EXPECT_EQ(searchChanges.size(), searches);

    EXPECT_FALSE(HelpViewModel(HelpContent{}).selection());
}

TEST(HelpViewModel, MatchRangesDoNotOverlapAndHighlightsAreEscaped)
{
    EXPECT_EQ(HelpViewModel::matchRanges("aa", "aaaa"), (QList<HighlightedText::Range>{{0, 2}, {2, 2}}));
    EXPECT_EQ(HelpViewModel::matchRanges("Ab", "xaBxAB"), (QList<HighlightedText::Range>{{1, 2}, {4, 2}}));
    EXPECT_TRUE(HelpViewModel::matchRanges("", "text").isEmpty());
    EXPECT_TRUE(HelpViewModel::matchRanges("a", "").isEmpty());

    const HighlightedText marked = HelpViewModel::highlighting("  <b> ", "x <b> & <b>");
    EXPECT_EQ(marked.ranges.size(), 2);
    const QString html = marked.toHtml(Qt::blue);
    EXPECT_FALSE(html.contains("<b><b>"));
    EXPECT_TRUE(html.contains("&lt;b&gt;</b>"));
    EXPECT_TRUE(html.contains(" &amp; "));
    EXPECT_TRUE(HelpViewModel::highlighting("  ", "text").ranges.isEmpty());
}

TEST(HelpViewModel, SnippetsKeepTwentyCharactersBeforeAndOneHundredThirtyAfter)
{
    const QString twenty(20, 'x');
    const QString after130(130, 'y');
    struct Case {
        QString markdown;
        bool leading;
        bool trailing;
    };
    const Case cases[] = {
        {twenty + "MATCH" + after130, false, false},
        {twenty + "x" + "MATCH" + after130, true, false},
        {twenty + "MATCH" + after130 + "y", false, true},
    };
    for (const Case& c : cases) {
        const std::optional<QString> snippet = HelpViewModel::snippet("match", c.markdown);
        ASSERT_TRUE(snippet);
        EXPECT_EQ(snippet->startsWith(QChar(0x2026)), c.leading);
        EXPECT_EQ(snippet->endsWith(QChar(0x2026)), c.trailing);
        EXPECT_TRUE(snippet->contains(twenty + "MATCH" + after130));
    }

    // Counted in characters: an emoji before the match is one, not two.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    EXPECT_FALSE(HelpViewModel::snippet("match", emoji + QString(19, 'x') + "match")->startsWith(QChar(0x2026)));

    // Leading marks of the excerpt go, behind the ellipsis.
    EXPECT_EQ(*HelpViewModel::snippet("word", "## | - word here"), "word here");
    EXPECT_EQ(*HelpViewModel::snippet("word", QString(10, 'z') + QString(" #-|").repeated(5) + "word"),
              QString(QChar(0x2026)) + "word");
    EXPECT_FALSE(HelpViewModel::snippet("absent", "some text"));
    EXPECT_FALSE(HelpViewModel::snippet(" ", "some text"));
    // Excerpts read as the page does, without its markup.
    EXPECT_EQ(HelpViewModel::plainText("# Title\n\n  some **bold**\ttext "), "Title some bold text");
    EXPECT_EQ(HelpViewModel::plainText("| a | b |\n|---|---|\n| c | d |\n- item"), "a b c d \u2022 item");
}
