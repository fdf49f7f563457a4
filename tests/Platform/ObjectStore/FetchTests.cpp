/*
 * Checks that a fetch gives the same answer whichever way it is evaluated, using one fixed set of
 * eight rows. Each row carries its own index as its tag, so results are compared as short lists of
 * tags. Two tests run tables of predicates, sort orders and windows against a saved and an unsaved
 * store and require equal lists, then pin a few answers by hand so that a shared mistake can't
 * pass. The last test stays in one context and follows a selection through unsaved edits, a
 * saved-rows-only fetch and the final save.
 */
#include "tests/Platform/ObjectStore/SampleStoreFixture.h"

using platform::FetchDescriptor;
using platform::Predicate;
using platform::SortOrder;
using F = SampleRecord::Fields;

namespace {

const QDateTime t0 = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
// In text order the three ids run 0F, 80, F0, so uuidVariant lies between the other two. Its
// variant bits differ from theirs, so an ordering that looks at the variant before the leading
// digits would place it elsewhere.
const QUuid uuidLow = QUuid::fromString(QStringLiteral("0F000000-0000-4000-8000-000000000000"));
const QUuid uuidHigh = QUuid::fromString(QStringLiteral("F0000000-0000-4000-8000-000000000000"));
const QUuid uuidVariant = QUuid::fromString(QStringLiteral("80000000-0000-0000-0000-000000000000"));  // NCS variant

// Rows with ties, absent values, signs, and text whose UTF-16 and UTF-8 orders differ.
std::vector<std::shared_ptr<SampleRecord>> makeRows()
{
    struct Row {
        const char16_t* title;
        std::optional<QString> note;
        // Offset from t0 in hours; negative values give dates before t0.
        int hours;
        std::optional<int> usedHours;
        qint64 count;
        int rank;
        std::optional<int> limit;
        bool pinned;
        double score;
        std::optional<QUuid> token;
        bool image;
    };
    // A row's position here is its tag and its place in row order, and the expected lists below
    // are written with these numbers, so new rows belong at the end. Rank 2 is shared by rows 0,
    // 1, 4 and 7 to give a four-way tie. Row 2's title starts with a surrogate pair (D83D first),
    // below FFFD in UTF-16 units, yet its code point 1F600 is above row 3's FFFD.
    const std::vector<Row> rows = {
        {u"apple", QStringLiteral("b"), 0, 1, 3, 2, 3, true, 0.5, uuidLow, true},
        {u"Banana", std::nullopt, 1, std::nullopt, 0, 2, std::nullopt, false, -1.25, std::nullopt, false},
        {u"\U0001F600 smile", QStringLiteral("a"), 2, -5, -4, 9, 1, true, 0.5, uuidHigh, false},
        {u"\uFFFD replacement", QStringLiteral(""), 3, 4, 3, -1, 0, false, 2.0, uuidVariant, true},
        {u"éclair", QStringLiteral("b"), 3, std::nullopt, 7, 2, std::nullopt, true, 0.0, std::nullopt, false},
        {u"apple", std::nullopt, -2, 0, 1, 5, 5, false, 0.5, uuidLow, false},
        {u"", QStringLiteral("zz"), 5, 2, 3, 0, 2, false, 100.0, std::nullopt, true},
        {u"cherry", QStringLiteral("B"), 6, std::nullopt, 0, 2, 3, true, -0.0, uuidHigh, false},
    };
    std::vector<std::shared_ptr<SampleRecord>> result;
    for (const Row& row : rows) {
        auto record = std::make_shared<SampleRecord>();
        record->setTitle(QString::fromUtf16(row.title));
        record->setNote(row.note);
        record->setCreatedAt(t0.addSecs(3600 * row.hours));
        // The test is for presence, not for a nonzero value: row 5 has 0 hours and gets t0 itself,
        // while rows 1, 4 and 7 get no date.
        record->setUsedAt(row.usedHours ? std::optional<QDateTime>(t0.addSecs(3600 * *row.usedHours)) : std::nullopt);
        record->setCount(row.count);
        record->setRank(row.rank);
        record->setLimit(row.limit);
        record->setIsPinned(row.pinned);
        record->setScore(row.score);
        record->setToken(row.token);
        // Rows without the flag never have an image set, which is what the two external-bytes
        // predicates tell apart.
        if (row.image)
            record->setImage(QByteArray(100, 'x'));
        // The size is read before the push, so the first row is tagged "0".
        record->setTags({QString::number(result.size())});
        // Both stores must hold equal ids for equal rows, or the sort by id could not be compared
        // between them.
        record->setId(QUuid::createUuidV5(uuidLow, QString::number(result.size())));  // same in every call
        result.push_back(record);
    }
    return result;
}

QStringList tagsOf(const std::vector<std::shared_ptr<SampleRecord>>& records)
{
    // Keeps the order of the fetch, so comparing two tag lists also compares their order. A record
    // without tags would add an empty string.
    QStringList tags;
    for (const auto& record : records)
        tags.append(record->tags().value(0));
    return tags;
}

template <class V>
std::vector<V> sorted(std::vector<V> values)
{
    // Works on its own copy, so the caller's vector keeps its order.
    std::sort(values.begin(), values.end());
    return values;
}

std::vector<QUuid> idsOf(const std::vector<std::shared_ptr<SampleRecord>>& records)
{
    std::vector<QUuid> ids;
    for (const auto& record : records)
        ids.push_back(record->id());
    // Sorted to match the sorted result of fetchValues, whose order these tests leave open.
    return sorted(ids);
}

struct PredicateCase {
    const char* name;
    Predicate<SampleRecord> predicate;
};

std::vector<PredicateCase> predicateCases()
{
    // Absent values are the hard part. In SQL a comparison with NULL is NULL, and so is its
    // negation, so a plain translation of !(limit >= 2) would lose rows 1 and 4, which have no
    // limit. In the same way NOT IN over a list holding NULL selects nothing, while
    // !limit.isIn({3, absent}) should leave rows 2, 3, 5 and 6. Rows 4 and 7 score 0.0 and -0.0,
    // which compare equal.
    return {
        {"bool equal", F::isPinned == true},
        {"bool not equal", F::isPinned != true},
        {"int64 greater", F::count > 2},
        {"int64 at most zero", F::count <= 0},
        {"int less", F::rank < 2},
        {"optional int equal", F::limit == 3},
        {"optional int not equal keeps absent", F::limit != 3},
        {"optional int ordering skips absent", F::limit >= 2},
        {"negated ordering includes absent", !(F::limit >= 2)},
        {"optional int absent", F::limit.isNull()},
        {"optional int present", F::limit.isNotNull()},
        {"optional int equals absent", F::limit == std::nullopt},
        {"text equal", F::title == QStringLiteral("apple")},
        {"text ordering by code point", F::title > QString::fromUtf16(u"\uFFFD")},
        {"text below", F::title < QStringLiteral("apple")},
        {"empty text", F::title == QString()},
        {"optional text case-sensitive", F::note == QStringLiteral("b")},
        {"optional text not equal", F::note != QStringLiteral("b")},
        {"optional text ordering", F::note < QStringLiteral("b")},
        {"date before", F::createdAt < t0.addSecs(3 * 3600)},
        {"date at", F::createdAt == t0.addSecs(3 * 3600)},
        {"optional date at least", F::usedAt >= t0},
        {"optional date negated", !(F::usedAt < t0.addSecs(2 * 3600))},
        {"double", F::score > 0.0},
        {"double negative zero", F::score == 0.0},
        {"uuid equal", F::token == uuidHigh},
        {"uuid ordering by text", F::token > uuidVariant},
        {"uuid one of with absent", F::token.isIn(QList<std::optional<QUuid>>{uuidLow, std::nullopt})},
        {"one of nothing", F::rank.isIn(QList<int>{})},
        {"one of ints", F::rank.isIn(QList<int>{2, 9, 42})},
        {"negated one of keeps absent", !F::token.isIn(QList<std::optional<QUuid>>{uuidLow, uuidHigh})},
        {"negated one of with absent", !F::limit.isIn(QList<std::optional<int>>{3, std::nullopt})},
        {"external bytes present", F::image.isNotNull()},
        {"external bytes absent", F::image.isNull()},
        {"and or not", (F::isPinned == true && F::count > 0) || !(F::note.isNotNull())},
        {"always", Predicate<SampleRecord>::always()},
        {"never", Predicate<SampleRecord>::always(false)},
    };
}

} // namespace

// The rows saved in the test store, and the same rows inserted but unsaved in a second, empty
// store: fetches from the first are answered by SQLite, from the second in memory.
std::pair<std::unique_ptr<platform::ModelContainer>, std::unique_ptr<platform::ModelContainer>> StoreTest::savedAndPendingStores()
{
    auto saved = open();
    for (const auto& row : makeRows())
        saved->mainContext().insert(row);
    saved->mainContext().save();
    auto pending = std::make_unique<platform::ModelContainer>(schema(), otherDir.filePath(QStringLiteral("pending.store")));
    // A second call makes separate record objects, so neither context shares an object with the
    // other. There is no save after this loop; adding one would move these fetches to SQLite and
    // leave the tests comparing it with itself.
    for (const auto& row : makeRows())
        pending->mainContext().insert(row);
    return {std::move(saved), std::move(pending)};
}

// The same predicate must select the same rows when SQLite evaluates it (saved rows) and when the
// context evaluates it in memory (unsaved rows).
TEST_F(StoreTest, PredicatesSelectTheSameRowsInSqlAndInMemory)
{
    auto [saved, pending] = savedAndPendingStores();

    for (const PredicateCase& test : predicateCases()) {
        const FetchDescriptor<SampleRecord> descriptor{.predicate = test.predicate};
        const QStringList sql = tagsOf(saved->mainContext().fetch(descriptor));
        const QStringList memory = tagsOf(pending->mainContext().fetch(descriptor));
        // No sort is given, so the default row order has to agree as well as the selection.
        EXPECT_EQ(sql, memory) << test.name;
        EXPECT_EQ(saved->mainContext().fetchCount(descriptor), sql.size()) << test.name;
        EXPECT_EQ(pending->mainContext().fetchCount(descriptor), memory.size()) << test.name;
        // Reading one field by itself has to pick the same rows as fetching whole records.
        EXPECT_EQ(sorted(saved->mainContext().fetchValues(F::id, descriptor)), idsOf(saved->mainContext().fetch(descriptor)))
            << test.name;
        EXPECT_EQ(sorted(pending->mainContext().fetchValues(F::id, descriptor)), idsOf(pending->mainContext().fetch(descriptor)))
            << test.name;
    }
    // Spot checks that the shared answer is the right one.
    EXPECT_EQ(tagsOf(saved->mainContext().fetch<SampleRecord>({.predicate = !(F::limit >= 2)})),
              (QStringList{"1", "2", "3", "4"}));
    // Row 3 counts as greater because it continues after the same first character; row 2 does so
    // only when compared by code point.
    EXPECT_EQ(tagsOf(saved->mainContext().fetch<SampleRecord>({.predicate = F::title > QString::fromUtf16(u"\uFFFD")})),
              (QStringList{"2", "3"}));
    // Only rows 2 and 7 hold uuidHigh. Row 3 holds the bound itself, and rows without a token are
    // left out.
    EXPECT_EQ(tagsOf(saved->mainContext().fetch<SampleRecord>({.predicate = F::token > uuidVariant})),
              (QStringList{"2", "7"}));
}

TEST_F(StoreTest, SortingLimitAndOffsetAgreeInSqlAndInMemoryAndBreakTiesByRowOrder)
{
    auto [saved, pending] = savedAndPendingStores();

    using Sort = platform::SortDescriptor<SampleRecord>;
    // Most of these keys have ties or absent values, so the lists agree only if both sides settle
    // them alike. The empty entry tests windows over plain row order.
    const std::vector<std::vector<Sort>> sorts = {
        {},
        {{F::title}},
        {{F::title, SortOrder::reverse}},
        {{F::note}},
        {{F::note, SortOrder::reverse}, {F::score}},
        {{F::isPinned, SortOrder::reverse}, {F::createdAt, SortOrder::reverse}},
        {{F::usedAt}},
        {{F::rank}, {F::limit, SortOrder::reverse}},
        {{F::score}},
        {{F::token}},
        {{F::id}},
    };
    // Pairs of limit and offset. With eight rows, offset 6 without a limit leaves two, and offset
    // 20 starts past the end.
    const std::vector<std::pair<std::optional<int>, int>> windows = {{std::nullopt, 0}, {3, 0}, {3, 2}, {std::nullopt, 6}, {0, 0}, {5, 20}};
    for (size_t s = 0; s < sorts.size(); ++s) {
        for (const auto& [limit, offset] : windows) {
            const FetchDescriptor<SampleRecord> descriptor{.sortBy = sorts[s], .fetchLimit = limit, .fetchOffset = offset};
            const QStringList sql = tagsOf(saved->mainContext().fetch(descriptor));
            EXPECT_EQ(sql, tagsOf(pending->mainContext().fetch(descriptor))) << "sort " << s << " offset " << offset;
            EXPECT_EQ(sql, tagsOf(saved->mainContext().fetch(descriptor))) << "repeatable";
            // The count covers the window and not all matching rows.
            EXPECT_EQ(saved->mainContext().fetchCount(descriptor), sql.size());
        }
    }
    // Ties come in row order, backwards when the first key is reversed.
    EXPECT_EQ(tagsOf(saved->mainContext().fetch<SampleRecord>({.sortBy = {{F::rank}}})),
              (QStringList{"3", "6", "0", "1", "4", "7", "5", "2"}));
    // The exact reverse of the list above: the rank 2 group comes as 7, 4, 1, 0.
    EXPECT_EQ(tagsOf(saved->mainContext().fetch<SampleRecord>({.sortBy = {{F::rank, SortOrder::reverse}}})),
              (QStringList{"2", "5", "7", "4", "1", "0", "6", "3"}));
    // Absent values sort first ascending, last descending.
    EXPECT_EQ(tagsOf(saved->mainContext().fetch<SampleRecord>({.sortBy = {{F::usedAt}}, .fetchLimit = 3})),
              (QStringList{"1", "4", "7"}));
}

TEST_F(StoreTest, FetchReflectsPendingChangesUnlessAskedForSavedRowsOnly)
{
    auto container = open();
    auto& context = container->mainContext();
    // Kept in a variable because the edits below are made through these same objects, which the
    // context holds.
    auto rows = makeRows();
    for (const auto& row : rows)
        context.insert(row);
    context.save();
    const FetchDescriptor<SampleRecord> pinnedByTitle{.predicate = F::isPinned == true, .sortBy = {{F::title}}};
    // Baseline for the edits below; if it fails, the later expectations mean nothing, so the test
    // stops here.
    ASSERT_EQ(tagsOf(context.fetch(pinnedByTitle)), (QStringList{"0", "7", "4", "2"}));

    rows[0]->setIsPinned(false);                  // leaves the selection
    rows[1]->setIsPinned(true);                   // joins it
    rows[7]->setTitle(QStringLiteral("zucchini")); // moves within it
    context.remove(rows[4]);                      // deleted
    auto fresh = record(QStringLiteral("avocado"));
    fresh->setIsPinned(true);
    // Gives the unsaved record a tag that no numbered row has.
    fresh->setTags({QStringLiteral("new")});
    context.insert(fresh);

    const QStringList expected{"1", "new", "7", "2"};  // "Banana" < "avocado" by code point
    EXPECT_EQ(tagsOf(context.fetch(pinnedByTitle)), expected);
    EXPECT_EQ(context.fetchCount(pinnedByTitle), 4);
    auto window = pinnedByTitle;
    window.fetchOffset = 1;
    window.fetchLimit = 2;
    // The window is cut after the pending changes are merged in: from 1, new, 7, 2 it skips one
    // and takes two.
    EXPECT_EQ(tagsOf(context.fetch(window)), (QStringList{"new", "7"}));
    EXPECT_EQ(context.fetchCount(window), 2);

    // Saved rows only: the selection by saved values, returned as the context's own objects.
    auto savedOnly = pinnedByTitle;
    savedOnly.includePendingChanges = false;
    const auto committed = context.fetch(savedOnly);
    EXPECT_EQ(committed.size(), 4u);
    // Row 0 is selected by its saved pinned value although the object itself now says false, and
    // the pointer comparison shows that no second object was made for it.
    EXPECT_EQ(committed.front(), rows[0]);
    EXPECT_EQ(context.fetchCount(savedOnly), 4);
    // Row 4 still counts because its removal is unsaved, and the new record does not count yet.
    EXPECT_EQ(context.fetchCount<SampleRecord>({.includePendingChanges = false}), 8);

    // Values read by themselves follow the same rule, the saved ones as saved; a window is ignored.
    const std::vector<QString> current{QStringLiteral("Banana"), QStringLiteral("avocado"), QStringLiteral("zucchini"),
                                       QString::fromUtf16(u"\U0001F600 smile")};
    // The descriptor has offset 1 and limit 2, yet all four matching titles come back.
    EXPECT_EQ(sorted(context.fetchValues(F::title, window)), sorted(current));
    // Row 7 appears under its saved title, cherry, and the removed row 4 is still there.
    const std::vector<QString> saved{QStringLiteral("apple"), QStringLiteral("cherry"), QString::fromUtf16(u"éclair"),
                                     QString::fromUtf16(u"\U0001F600 smile")};
    EXPECT_EQ(sorted(context.fetchValues(F::title, savedOnly)), sorted(saved));
    EXPECT_THROW(context.fetchValues(F::image), platform::StoreError) << "external bytes are not read by value";

    // After the save the store gives exactly what the pending view showed.
    context.save();
    EXPECT_EQ(tagsOf(context.fetch(pinnedByTitle)), expected);
    // With nothing pending, both kinds of fetch have to agree.
    EXPECT_EQ(tagsOf(context.fetch(savedOnly)), expected);
}
