// The help window's state: what a search lists and marks, the hit lines, and where the selection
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
            std::nullopt,
            {{"leaf", {"page"}}, {"drink", {"café", "tea"}}}};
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
        {"age", {}},                  // only where a word starts: not inside "page"
        {"ond pa", {}},
        {"second   page", {"b"}},     // blanks stand for any white space
        {"Leaf", {"a", "b"}},         // a synonym, whatever its letter case
        {"drink", {"b", "c"}},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text.toStdString());
        model.setSearchText(text);
        EXPECT_EQ(ids(model.filteredTopics()), expected);
        EXPECT_EQ(model.isSearching(), !text.trimmed().isEmpty());
        EXPECT_EQ(model.hasNoSearchResults(), model.isSearching() && expected.isEmpty());
        EXPECT_EQ(model.searchHits().size(), model.isSearching() ? expected.size() : 0);
    }

    model.setSearchText("leaf");
    EXPECT_EQ(model.searchTerms(), (QStringList{"leaf", "page"}));
    model.setSearchText("page");
    EXPECT_EQ(model.searchTerms(), QStringList{"page"});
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

TEST(HelpViewModel, TermsMatchWhereWordsStartAndNeverOverlap)
{
    using Ranges = QList<HighlightedText::Range>;
    const struct {
        QStringList terms;
        QString text;
        Ranges expected;
    } cases[] = {
        {{"aa"}, "aa aaaa", {{0, 2}, {3, 2}}},               // one per word start, not inside "aaaa"
        {{"Ab"}, "xaB AB ab", {{4, 2}, {7, 2}}},
        {{"pin"}, "typing pins", {{7, 3}}},                   // "pin" in "typing" is no match
        {{"save"}, "**Saved** unsaved", {{2, 4}}},
        {{"#tag", "+v"}, "a#tag Ctrl+V", {{1, 4}, {10, 2}}},  // a term that starts with a mark matches anywhere
        {{"hot key"}, "the hot\n  key", {{4, 9}}},
        {{"on", "on your computer"}, "on your computer", {{0, 16}}}, // the longest at one place
        {{"delete", "remove"}, "Remove, then delete.", {{0, 6}, {13, 6}}},
        // Case ignored as every search ignores it (simple folding, no locale), marked in place.
        {{"straße"}, "STRAẞE strasse", {{0, 6}}},
        {{"istanbul"}, "İstanbul", {}},
        {{"οδυσσευς"}, "ΟΔΥΣΣΕΥΣ", {{0, 8}}},
        {{"kelvin"}, "😀 \u212Aelvin", {{3, 6}}},
        {{"ｔｏｖａｎ"}, "ＴＯＶＡＮ tovan", {{0, 5}}},
        {{}, "text", {}},
        {{"a"}, "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString(c.terms.join(u'|') + " in " + c.text).toStdString());
        EXPECT_EQ(HelpViewModel::matchRanges(c.terms, c.text), c.expected);
    }

    const QString text = "x <b> & <b>";
    const HighlightedText marked{text, HelpViewModel::matchRanges({"<b>"}, text)};
    EXPECT_EQ(marked.ranges.size(), 2);
    const QString html = marked.toHtml(Qt::blue);
    EXPECT_FALSE(html.contains("<b><b>"));
    EXPECT_TRUE(html.contains("&lt;b&gt;</b>"));
    EXPECT_TRUE(html.contains(" &amp; "));
}

// A hit line is the sentence that matched: never a heading run into the text under it, never a
// table flattened into one line.
TEST(HelpViewModel, TheHitLineIsTheSentenceThatMatched)
{
    const QString page = "# Saving\n\n"
                         "## Keep clips\n"
                         "Tovan keeps what you copy. Press **Ctrl+S** to save the selected clips;\n"
                         "they stay when old history is cleared.\n\n"
                         "| keys | what they do |\n|---|---|\n| Ctrl+Y | preview the row |\n\n"
                         "## Links elsewhere\n";
    const std::pair<QStringList, std::optional<QString>> cases[] = {
        {{"save"}, "Press Ctrl+S to save the selected clips; they stay when old history is cleared."},
        {{"pin", "save"}, "Press Ctrl+S to save the selected clips; they stay when old history is cleared."},
        {{"copy"}, "Tovan keeps what you copy."},
        {{"preview"}, "Ctrl+Y \u2014 preview the row"},
        {{"keep"}, "Tovan keeps what you copy."},           // a sentence before a heading that also holds it
        {{"links"}, "Links elsewhere"},                      // a heading when no sentence holds the term
        {{"saving"}, std::nullopt},                          // only the title heading: the row shows the title
        {{"absent"}, std::nullopt},
        {{}, std::nullopt},
    };
    for (const auto& [terms, expected] : cases) {
        SCOPED_TRACE(terms.join('|').toStdString());
        EXPECT_EQ(HelpViewModel::snippet(terms, page, "Saving"), expected);
    }

    // A long sentence keeps about 40 characters before a match more than 60 characters in, and
    // 120 after it, cut at words.
    const QString before = QString("word ").repeated(20);
    const QString after = QString(" more").repeated(40);
    const std::optional<QString> line = HelpViewModel::snippet({"MATCH"}, before + "MATCH" + after + ".");
    ASSERT_TRUE(line);
    EXPECT_TRUE(line->startsWith(QChar(0x2026) + QString("word word"))) << line->toStdString();
    EXPECT_TRUE(line->endsWith(QString("more") + QChar(0x2026))) << line->toStdString();
    EXPECT_TRUE(line->contains("word MATCH more"));
    EXPECT_LE(line->size(), 1 + 40 + 5 + 120 + 1);
    EXPECT_GE(line->size(), 1 + 35 + 5 + 115 + 1);
    // A match near the start keeps the sentence's beginning.
    EXPECT_TRUE(HelpViewModel::snippet({"match"}, QString("word ").repeated(12) + "match" + after + ".")
                    ->startsWith("word word"));
}

TEST(HelpViewModel, ASearchOpensATopicNamedAfterWhatItAsks)
{
    HelpViewModel model({{topic("tips", "Tips", "Delete a clip: press the key."),
                          topic("other", "Other", "Remove what you like."),
                          topic("delete", "Deleting and Clearing", "How to remove clips.")},
                         "Help",
                         std::nullopt,
                         {{"delete", {"remove", "clear"}}}});
    model.setSearchText("delete");
    model.setSelection(std::nullopt);
    model.reconcileSelectionWithFilter();
    EXPECT_EQ(ids(model.filteredTopics()), (QStringList{"tips", "other", "delete"}));
    EXPECT_EQ(model.selection(), "delete") << "the topic whose title names a term";
    // Still inside the filter: the selection stays.
    model.setSelection(QStringLiteral("other"));
    model.setSearchText("remove");
    model.reconcileSelectionWithFilter();
    EXPECT_EQ(model.selection(), "other");
    // No title holds the term: the first filtered topic.
    model.setSearchText("like");
    model.setSelection(QStringLiteral("tips"));
    model.reconcileSelectionWithFilter();
    EXPECT_EQ(model.selection(), "other");
}
