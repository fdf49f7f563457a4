// Tags in use, editing tags, tag tokens in the query and the tag completer.
#include "Marbletab/ViewModels/TagTokens.h"
#include "ViewModelTestSupport.h"

#include <gtest/gtest.h>

using VM = ClipboardViewModel;

// Covers tags from the items up to the query: counting and ordering those in use, editing them on
// an item, and the TagTokens functions that normalize, toggle and complete them. The view model
// tests start from items tagged through the fixture and check that edits reach both the tag lists
// and the filtered items. The TagTokens tests need no view model and run over plain strings.
// Comparison ignores case nearly everywhere, while the written form is kept for display; removal
// is the exception and wants the exact form.
TEST(Tags, ListsCountTheLiveItemsAndKeepTheFirstWrittenForm)
{
    ViewModelFixture f;
    f.add(QStringLiteral("oldest"), ContentType::text, 3)->setTags({QStringLiteral("zeta"), QStringLiteral("work")});
    f.add(QStringLiteral("older"), ContentType::text, 2)
        ->setTags({QStringLiteral("beta"), QStringLiteral("Zeta"), QStringLiteral("alpha")});
    f.add(QStringLiteral("newest"), ContentType::text, 1)->setTags({QStringLiteral("Work"), QStringLiteral("beta")});
    auto& vm = f.make();
    vm.applyFilters();

    // The form on the newest item wins: "Work" and "Zeta" are met before the lower-case forms on
    // the oldest.
    EXPECT_EQ(vm.allTags(), (QStringList{"alpha", "beta", "Work", "Zeta"}));
    // work 2, beta 2, zeta 2, alpha 1: ties alphabetically, case ignored.
    EXPECT_EQ(vm.tagsByFrequency(), (QStringList{"beta", "Work", "Zeta", "alpha"}));

    // A deleted item no longer counts.
    f.capture.manager->deleteItems({vm.items().back()});
    vm.applyFilters();
    // The oldest item carried "zeta" and "work", so both drop from two to one and only beta still
    // has two.
    EXPECT_EQ(vm.tagsByFrequency(), (QStringList{"beta", "alpha", "Work", "Zeta"}));
    // A tag written into an item elsewhere counts at once.
    vm.items().front()->setTags({QStringLiteral("fresh")});
    // The newest item lost "Work" and "beta" to "fresh". Beta survives through the other item, and
    // no applyFilters is needed in between.
    EXPECT_EQ(vm.allTags(), (QStringList{"alpha", "beta", "fresh", "Zeta"}));
}

TEST(Tags, NormalizedTags)
{
    // Inner white space becomes one hyphen, hyphens at the ends are cut, and nullopt means nothing
    // was left. Case is kept. An e followed by a combining accent becomes the single character, so
    // both spellings give the same tag.
    const std::pair<QString, std::optional<QString>> cases[] = {
        {QStringLiteral("   "), std::nullopt},
        {QStringLiteral("-"), std::nullopt},
        {QStringLiteral("- -"), std::nullopt},
        {QStringLiteral("a  b"), QStringLiteral("a-b")},
        {QStringLiteral("-a-"), QStringLiteral("a")},
        {QStringLiteral(" Big  Project\n"), QStringLiteral("Big-Project")},
        {QStringLiteral("Cafe\u0301"), QStringLiteral("Caf\u00E9")},
    };
    for (const auto& [typed, normalized] : cases)
        EXPECT_EQ(TagTokens::normalize(typed), normalized) << typed.toStdString();
}

TEST(Tags, AddingReusesTheWrittenFormAndRemovingIsExact)
{
    ViewModelFixture f;
    auto tagged = f.add(QStringLiteral("tagged"), ContentType::text, 2);
    tagged->setTags({QStringLiteral("Invoice")});
    auto plain = f.add(QStringLiteral("plain"), ContentType::text, 1);
    auto& vm = f.make();
    vm.applyFilters();

    // The typed tag is trimmed and then found, ignoring case, among the tags in use, whose form is
    // taken over.
    vm.addTag(plain, QStringLiteral("  invoice "));
    EXPECT_EQ(plain->tags(), QStringList{"Invoice"});
    vm.addTag(plain, QStringLiteral("two words"));
    EXPECT_EQ(plain->tags(), (QStringList{"Invoice", "two-words"}));
    EXPECT_EQ(vm.allTags(), (QStringList{"Invoice", "two-words"}));
    EXPECT_FALSE(f.capture.container->mainContext().hasChanges()) << "saved";

    // Neither call adds anything: the first tag is already on the item in another case, and the
    // second normalizes to nothing.
    vm.addTag(plain, QStringLiteral("TWO-WORDS"));
    vm.addTag(plain, QStringLiteral(" - "));
    EXPECT_EQ(plain->tags(), (QStringList{"Invoice", "two-words"}));

    // Keeps a tag filter active so that the removal below has a visible effect on the list.
    vm.search(QStringLiteral("#two-words"));
    EXPECT_EQ(contents(vm.filteredItems()), QStringList{"plain"});
    vm.removeTag(plain, QStringLiteral("Two-Words"));
    EXPECT_EQ(plain->tags(), (QStringList{"Invoice", "two-words"})) << "only the exact form is removed";
    vm.removeTag(plain, QStringLiteral("two-words"));
    EXPECT_EQ(plain->tags(), QStringList{"Invoice"});
    EXPECT_TRUE(vm.filteredItems().empty()) << "the lists follow at once";
    EXPECT_EQ(vm.allTags(), QStringList{"Invoice"});
}

TEST(Tags, TagTokensInTheQuery)
{
    // The query is rebuilt with lower-case tags first and then the text with single blanks, so
    // adding "b" to "x #a" gives "#a #b x".
    const std::tuple<QString, QString, QString> toggles[] = {
        {QStringLiteral("Work"), QStringLiteral("foo  bar"), QStringLiteral("#work foo bar")},
        {QStringLiteral("Work"), QStringLiteral("#work foo bar"), QStringLiteral("foo bar")},
        {QStringLiteral("b"), QStringLiteral("x #a"), QStringLiteral("#a #b x")},
        {QStringLiteral("a"), QStringLiteral("#a"), QString()},
    };
    for (const auto& [tag, query, result] : toggles)
        EXPECT_EQ(TagTokens::toggle(tag, query), result) << query.toStdString();

    using Context = CompleterContext;
    // Only a tag at the very end of the query is still being typed; a blank after it closes it.
    // The second member holds the finished tags, lower-cased, and a lone # gives an empty prefix,
    // not nullopt.
    const std::pair<QString, std::optional<Context>> contexts[] = {
        {QStringLiteral("foo #ab"), Context{QStringLiteral("ab"), {}}},
        {QStringLiteral("#Done x #ab"), Context{QStringLiteral("ab"), {QStringLiteral("done")}}},
        {QStringLiteral("foo #ab "), std::nullopt},
        {QStringLiteral("foo"), std::nullopt},
        {QStringLiteral("#"), Context{QString(), {}}},
        {QString(), std::nullopt},
    };
    for (const auto& [query, context] : contexts)
        EXPECT_EQ(TagTokens::completerContext(query), context) << query.toStdString();

    // The open tag at the end is replaced, or a new one is appended if there is none. The chosen
    // form keeps its case, and the trailing blank closes the tag.
    const std::tuple<QString, QString, QString> completions[] = {
        {QStringLiteral("foo #pro"), QStringLiteral("Project"), QStringLiteral("foo #Project ")},
        {QStringLiteral("foo"), QStringLiteral("Project"), QStringLiteral("foo #Project ")},
        {QString(), QStringLiteral("Project"), QStringLiteral("#Project ")},
    };
    for (const auto& [query, chosen, result] : completions)
        EXPECT_EQ(TagTokens::applyCompletion(query, chosen), result) << query.toStdString();
}

TEST(Tags, CompletionsRankPrefixesFirst)
{
    const QStringList candidates{"reproject", "Projects", "alpha", "subproject", "Done", "project"};
    EXPECT_EQ(TagTokens::rankedCompletions(candidates, QStringLiteral("Proj"), {}, 8),
              (QStringList{"project", "Projects", "reproject", "subproject"}));
    // Exclusion ignores case but compares whole tags, so "PROJECT" removes "project" and leaves
    // "Projects".
    EXPECT_EQ(TagTokens::rankedCompletions(candidates, QStringLiteral("proj"), {QStringLiteral("PROJECT")}, 8),
              (QStringList{"Projects", "reproject", "subproject"}));
    // With an empty prefix all candidates qualify, in alphabetical order, and the limit of 3
    // applies after "Done" is excluded.
    EXPECT_EQ(TagTokens::rankedCompletions(candidates, QString(), {QStringLiteral("done")}, 3),
              (QStringList{"alpha", "project", "Projects"}));

    QStringList many;
    // Builds tag11 down to tag00, so cutting to eight before sorting would keep tag11 to tag04 and
    // fail.
    for (int i = 0; i < 12; ++i)
        many.append(QStringLiteral("tag%1").arg(11 - i, 2, 10, QLatin1Char('0')));
    EXPECT_EQ(TagTokens::rankedCompletions(many, QStringLiteral("tag"), {}, 8),
              (QStringList{"tag00", "tag01", "tag02", "tag03", "tag04", "tag05", "tag06", "tag07"}));
}
