#include "Marbletab/Models/ClipboardItem.h"
#include "Marbletab/Persistence/HistorySearchIndex.h"
#include "Marbletab/ViewModels/ClipboardViewModel.h"
#include "Marbletab/ViewModels/SearchQuery.h"
#include "Platform/CaseFolding.h"
#include "Platform/ObjectStore/ObjectStore.h"
#include "Platform/ObjectStore/StoreEngine.h"
#include "Platform/ObjectStore/SubstringIndex.h"
#include "support/Soak.h"
#include "support/WaitUntil.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

namespace {

using ItemPtr = std::shared_ptr<ClipboardItem>;

// The search rule's text test, as the history search applies it to one item.
bool ruleMatches(const ClipboardItem& item, const QString& needle)
{
    if (needle.isEmpty())
        return false;
    const auto has = [&](const QString& text) { return text.contains(needle, Qt::CaseInsensitive); };
    if (has(item.content()) || has(item.typeLabel()))
        return true;
    for (const QString& tag : item.tags())
        if (has(tag))
            return true;
    return has(item.sourceApp().value_or(QString())) || has(item.notes().value_or(QString()));
}

// Words in several scripts, with the characters whose case folding differs from lower-casing or
// takes two UTF-16 units: Turkish dotted and dotless i, German sharp s, Greek final sigma, the
// Kelvin sign, long s, Cherokee, Deseret, emoji.
const QStringList& vocabulary()
{
    static const QStringList words = [] {
        QStringList list;
        for (const char* word : {"Straße", "STRASSE", "ẞig", "İstanbul", "ıspanak", "DİYARBAKIR", "ΟΔΥΣΣΕΥΣ",
                                 "σοφός", "Σίσυφος", "Kelvin", "ſtraße", "Ꭰ", "ꭰᏸ", "𐐀𐐨", "😀👍🏽", "naïve", "Ǆemal", "ǅ",
                                 "Москва", "ПРИВЕТ", "ёлка", "東京", "テキスト", "中文搜索", "한국어", "שלום", "مرحبا",
                                 "function()", "{x:1}", "a\"b", "tab\there", "end."})
            list.append(QString::fromUtf8(word));
        return list;
    }();
    return words;
}

class Corpus {
public:
    // Every `longEvery`th item has a long text, which the store keeps out of memory.
    explicit Corpus(unsigned seed, int longEvery = 20) : random_(seed), longEvery_(longEvery) {}

    int below(int bound) { return std::uniform_int_distribution<int>(0, bound - 1)(random_); }

    QString text(qsizetype length)
    {
        QString text;
        while (text.size() < length) {
            text += vocabulary().at(below(int(vocabulary().size())));
            text += below(5) == 0 ? QStringLiteral("\n") : QStringLiteral(" ");
            if (below(7) == 0)
                text += QString::number(below(1000));
        }
        return text;
    }

    ItemPtr item()
    {
        static const std::vector<ContentType> types = {ContentType::text, ContentType::code, ContentType::url,
                                                       ContentType::image, ContentType::file};
        const bool isLong = ++made_ % longEvery_ == 0;
        const qsizetype length = isLong ? 3000 + below(20000) : 1 + below(200);
        auto item = std::make_shared<ClipboardItem>(QUuid::createUuid(), text(length), types[size_t(below(int(types.size())))]);
        if (below(3) == 0)
            item->setTags({text(5).trimmed(), QStringLiteral("work")});
        if (below(2) == 0)
            item->setSourceApp(vocabulary().at(below(int(vocabulary().size()))));
        if (below(4) == 0)
            item->setNotes(text(20));
        return item;
    }

    // Pieces of stored texts with their case changed, plus short and made-up needles.
    QString needle(const std::vector<ItemPtr>& items)
    {
        switch (below(5)) {
        case 0: {
            const QString pool = vocabulary().join(QString());
            return pool.mid(below(int(pool.size())), 1 + below(2));
        }
        case 1:
            return text(1).left(3 + below(6)).toUpper();
        case 2:
            return QStringList{QStringLiteral("image"), QStringLiteral("FILE"), QStringLiteral("xt"), QStringLiteral("zzq")}.at(below(4));
        default: {
            const QString source = HistorySearchIndex::searchableText(*items[size_t(below(int(items.size())))]);
            const qsizetype length = 1 + below(10);
            QString piece = source.mid(below(int(std::max<qsizetype>(1, source.size() - length))), length);
            piece.replace(u'\n', u' ');
            return below(2) ? piece.toUpper() : piece.toLower();
        }
        }
    }

private:
    std::mt19937 random_;
    int longEvery_;
    int made_ = 0;
};

// The ids of the saved items the search's index provider answers for `needle`, asked about
// every row; nullopt when it cannot answer.
std::optional<QSet<QUuid>> candidates(HistorySearchIndex& index, const QString& needle, const std::vector<ItemPtr>& items)
{
    const std::optional<platform::RowSet> rows = index.provider()(needle, {}, nullptr);
    if (!rows)
        return std::nullopt;
    QSet<QUuid> ids;
    for (const auto& item : items)
        if (rows->contains(item->persistentModelID().rowID))
            ids.insert(item->id());
    return ids;
}

// The number the store answers `sql` with.
int numberIn(platform::ModelContainer& container, const char* sql)
{
    sqlite3_stmt* query = nullptr;
    sqlite3_prepare_v2(container.engine().connection(), sql, -1, &query, nullptr);
    sqlite3_step(query);
    const int found = sqlite3_column_int(query, 0);
    sqlite3_finalize(query);
    return found;
}

// The segments of the gram table, and how many a level takes before a save merges it.
int segments(platform::ModelContainer& container)
{
    return numberIn(container, "SELECT count(DISTINCT segid) FROM \"ClipboardItem$grams_idx\"");
}
int crisisMerge(platform::ModelContainer& container)
{
    return numberIn(container, "SELECT v FROM \"ClipboardItem$grams_config\" WHERE k = 'crisismerge'");
}

// The corpus sizes. `make test` runs corpora that still reach every path of the index and the
// search (texts kept in the store, texts too long to index, rows probed one by one, the index's
// whole list); the soak (ctest -L soak) runs corpora four times larger.
int scaled(int quick)
{
    return testsupport::soaking() ? 4 * quick : quick;
}

class HistorySearchIndexTest : public ::testing::Test {
protected:
    std::unique_ptr<platform::ModelContainer> open(bool withIndex, qsizetype maxIndexedText = 4 * 1024 * 1024)
    {
        auto container = std::make_unique<platform::ModelContainer>(platform::Schema::of<ClipboardItem>({1, 0, 0}),
                                                                    dir.filePath(QStringLiteral("search.store")));
        container->mainContext().setAutosaveEnabled(false);
        if (withIndex)
            HistorySearchIndex::addTo(*container, maxIndexedText);
        return container;
    }

    // Every needle's answer equals the rule applied to every saved item.
    void expectExact(platform::ModelContainer& container, Corpus& corpus, int needles)
    {
        HistorySearchIndex index(container);
        ASSERT_TRUE(index.isReady());
        const auto items = container.mainContext().fetch<ClipboardItem>();
        for (int n = 0; n < needles; ++n) {
            const QString needle = corpus.needle(items);
            const std::optional<QSet<QUuid>> found = candidates(index, needle, items);
            if (needle.contains(u'\n') || needle.contains(QChar(0xFFFD)) || !needle.isValidUtf16()) {
                EXPECT_FALSE(found);
                continue;
            }
            ASSERT_TRUE(found) << needle.toStdString();
            QSet<QUuid> expected;
            for (const auto& item : items)
                if (ruleMatches(*item, needle))
                    expected.insert(item->id());
            EXPECT_EQ(*found, expected) << "needle \"" << needle.toStdString() << "\"";
        }
    }

    QTemporaryDir dir;
};

} // namespace

TEST_F(HistorySearchIndexTest, AnswersExactlyAsTheRuleThroughInsertsEditsAndDeletes)
{
    Corpus corpus(20240611);
    auto container = open(true, 10'000);  // some texts too long to index, searched directly
    auto& context = container->mainContext();
    std::vector<ItemPtr> items;
    const int count = scaled(500);
    for (int i = 0; i < count; ++i) {
        items.push_back(corpus.item());
        context.insert(items.back());
        if (i % (count / 4) == count / 4 - 1)
            context.save();
    }
    context.save();
    // Edits of every searchable field, and of one that is not searched; then deletions.
    for (int i = 0; i < count / 6; ++i) {
        const auto& item = items[size_t(corpus.below(int(items.size())))];
        switch (corpus.below(5)) {
        case 0: item->setContent(corpus.text(corpus.below(4) == 0 ? 12'000 : 40)); break;
        case 1: item->setTags({corpus.text(4).trimmed()}); break;
        case 2: item->setContentTypeRaw(QStringLiteral("image")); break;
        case 3: item->setNotes(std::nullopt); break;
        default: item->setUseCount(item->useCount() + 1); break;
        }
    }
    for (int i = 0; i < count / 10; ++i)
        context.remove(items[size_t(i * 7)]);
    context.save();
    expectExact(*container, corpus, scaled(100));

    // A failed save leaves the index as the store is.
    container->setFailNextWrites(1);
    items[1]->setContent(QStringLiteral("unsaved zebra"));
    EXPECT_THROW(context.save(), platform::StoreError);
    context.rollback();
    HistorySearchIndex index(*container);
    EXPECT_TRUE(candidates(index, QStringLiteral("zebra"), items)->isEmpty());
}

// The history search as the overlay runs it: sketches of the items' texts rule most items out,
// an ASCII needle is looked for in the loaded rows' bytes, the index answers for long texts kept
// in the store (a few rows probed one by one, or the needle's whole list), the rule for items
// changed since their save.
TEST_F(HistorySearchIndexTest, TheHistorySearchListsExactlyWhatTheRuleMatches)
{
    // Enough long texts that the whole history has more kept in the store than the search
    // probes one by one, and the first 150 items fewer.
    Corpus corpus(99, 6);
    {
        auto writer = open(true);
        for (int i = 0; i < scaled(600); ++i)
            writer->mainContext().insert(corpus.item());
        writer->mainContext().save();
    }
    // Loaded as the app loads its history: a row stays packed until a field is written.
    auto container = open(true);
    auto& context = container->mainContext();
    const std::vector<ItemPtr> items = context.fetch<ClipboardItem>();
    ASSERT_TRUE(items.front()->packedText(ClipboardItem::Fields::content.index));
    for (int i = 0; i < 60; ++i) {
        const auto& item = items[size_t(corpus.below(int(items.size())))];
        if (i % 2)
            item->setContent(corpus.text(corpus.below(4) == 0 ? 3000 : 40));
        else
            item->setNotes(corpus.text(10));
    }
    HistorySearchIndex index(*container);
    const DatePhraseDetector detector;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (int n = 0; n < scaled(100); ++n) {
        const QString needle = corpus.needle(items);
        if (needle.isEmpty())
            continue;
        const auto range = SearchQuery::dateRange(needle, detector);
        for (const size_t count : {items.size(), size_t(150)}) {
            const ClipboardViewModel::ItemList some(items.begin(), items.begin() + qsizetype(count));
            const auto sections = ClipboardViewModel::crossRoomSections(
                some, {}, {}, {{}, needle}, OverlayFilter::all, std::nullopt, SortMode::recency, std::nullopt,
                std::nullopt, now, detector, index.provider());
            QSet<QUuid> listed;
            for (const auto& section : sections)
                for (const auto& item : section.items())
                    listed.insert(item->id());
            QSet<QUuid> expected;
            for (const auto& item : some)
                if (SearchQuery::itemMatches(*item, needle, range))
                    expected.insert(item->id());
            EXPECT_EQ(listed, expected) << "needle \"" << needle.toStdString() << "\" over " << count << " items";
        }
    }
    context.rollback();
}

TEST_F(HistorySearchIndexTest, AStoreFromBeforeTheIndexIsIndexedInSlices)
{
    Corpus corpus(7);
    {
        auto container = open(false);
        for (int i = 0; i < scaled(1200); ++i)  // three slices and more
            container->mainContext().insert(corpus.item());
        container->mainContext().save();
    }
    auto container = open(true);
    HistorySearchIndex index(*container);
    EXPECT_FALSE(index.isReady());
    EXPECT_FALSE(index.provider()(QStringLiteral("straße"), {}, nullptr));
    // Saves go on meanwhile.
    container->mainContext().insert(corpus.item());
    container->mainContext().save();
    QSignalSpy ready(&index, &HistorySearchIndex::ready);
    index.buildInBackground();
    ASSERT_TRUE(ready.wait(scaled(testsupport::kPatienceMs)));
    expectExact(*container, corpus, scaled(60));
}

TEST_F(HistorySearchIndexTest, EmptyAndUnanswerableNeedles)
{
    auto container = open(true);
    auto item = std::make_shared<ClipboardItem>(QUuid::createUuid(), QStringLiteral("first line\nsecond"), ContentType::text);
    container->mainContext().insert(item);
    container->mainContext().save();
    HistorySearchIndex index(*container);
    const std::vector<ItemPtr> items{item};
    EXPECT_EQ(candidates(index, QString(), items), QSet<QUuid>());
    EXPECT_EQ(candidates(index, QStringLiteral("line\nsec"), items), std::nullopt);
    EXPECT_EQ(candidates(index, QString(QChar(0xD800)), items), std::nullopt);
    EXPECT_EQ(candidates(index, QStringLiteral("LINE"), items), QSet<QUuid>{item->id()});
    const qint64 row = item->persistentModelID().rowID;
    EXPECT_TRUE(index.provider()(QStringLiteral("xt"), {}, nullptr)->contains(row));  // "Text"
    EXPECT_TRUE(index.provider()(QStringLiteral("xt"), std::vector<qint64>{row}, nullptr)->contains(row));
    EXPECT_FALSE(index.provider()(QStringLiteral("zz"), std::vector<qint64>{row}, nullptr)->contains(row));
}

// The store and the searches made in memory ignore case by one rule: Unicode simple case folding,
// without the locale's tailoring, accents kept. Each case is asked of a short text the index
// keeps and of a long one it leaves out and reads.
TEST_F(HistorySearchIndexTest, TheStoreFoldsCaseAsTheSearchesInMemoryDo)
{
    struct Case {
        QString text;
        QString needle;
        bool holds;
    };
    const std::vector<Case> cases{
        {QStringLiteral("Straße"), QStringLiteral("STRASSE"), false},  // no full folding of ß
        {QStringLiteral("STRASSE"), QStringLiteral("straße"), false},
        {QStringLiteral("Straße"), QStringLiteral("STRAẞE"), true},  // capital sharp s
        {QStringLiteral("İstanbul"), QStringLiteral("istanbul"), false},  // no Turkish tailoring
        {QStringLiteral("ISPANAK"), QStringLiteral("ıspanak"), false},
        {QStringLiteral("İstanbul"), QStringLiteral("İSTANBUL"), true},
        {QStringLiteral("naïve"), QStringLiteral("naive"), false},  // accents kept
        {QStringLiteral("NAÏVE"), QStringLiteral("naïve"), true},
        {QStringLiteral("cafe\u0301"), QStringLiteral("CAF\u00C9"), false},  // decomposed and composed differ
        {QStringLiteral("cafe\u0301"), QStringLiteral("CAFE\u0301"), true},
        {QStringLiteral("ＴＯＶＡＮ"), QStringLiteral("ｔｏｖａｎ"), true},  // full-width letters
        {QStringLiteral("ＴＯＶＡＮ"), QStringLiteral("tovan"), false},
        {QStringLiteral("ΟΔΥΣΣΕΥΣ"), QStringLiteral("οδυσσευς"), true},  // final sigma
        {QStringLiteral("\u212Aelvin"), QStringLiteral("KELVIN"), true},  // Kelvin sign
        {QStringLiteral("\U00010400\U00010428"), QStringLiteral("\U00010428\U00010428"), true},  // Deseret
        {QStringLiteral("ok \U0001F44D\U0001F3FD done"), QStringLiteral("\U0001F44D"), true},  // emoji
        {QStringLiteral("\U0001F600"), QStringLiteral("\U0001F603"), false},
    };
    auto container = open(true, 200);
    std::vector<std::pair<ItemPtr, ItemPtr>> pairs;  // short, long
    for (const Case& c : cases) {
        auto shortItem = std::make_shared<ClipboardItem>(QUuid::createUuid(), c.text, ContentType::text);
        auto longItem = std::make_shared<ClipboardItem>(QUuid::createUuid(), QString(300, u'.') + c.text, ContentType::text);
        container->mainContext().insert(shortItem);
        container->mainContext().insert(longItem);
        pairs.emplace_back(shortItem, longItem);
    }
    container->mainContext().save();
    HistorySearchIndex index(*container);
    ASSERT_TRUE(index.isReady());
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        const std::vector<ItemPtr> asked{pairs[i].first, pairs[i].second};
        QSet<QUuid> expected;
        if (c.holds)
            expected = {pairs[i].first->id(), pairs[i].second->id()};
        EXPECT_EQ(platform::containsIgnoringCase(c.text, c.needle), c.holds) << c.text.toStdString() << " / " << c.needle.toStdString();
        EXPECT_EQ(candidates(index, c.needle, asked), expected) << c.text.toStdString() << " / " << c.needle.toStdString();
    }
}

// A needle typed again (a backspace) is answered from the list read for it before only while
// the store is as it was then: each answer below follows a save here, a removal, a save by
// another process on the same store and a save that failed.
TEST_F(HistorySearchIndexTest, ANeedleAskedAgainIsAnsweredAsTheStoreIsNow)
{
    auto container = open(true);
    auto& context = container->mainContext();
    const auto zebra = [](const QString& text) {
        return std::make_shared<ClipboardItem>(QUuid::createUuid(), text, ContentType::text);
    };
    std::vector<ItemPtr> items{zebra(QStringLiteral("a zebra")), zebra(QStringLiteral("an okapi"))};
    for (const auto& item : items)
        context.insert(item);
    context.save();
    HistorySearchIndex index(*container);
    const auto expectFound = [&](const QSet<QUuid>& expected) {
        for (const QString& needle : {QStringLiteral("zebra"), QStringLiteral("ze")}) {
            SCOPED_TRACE(needle.toStdString());
            EXPECT_EQ(candidates(index, needle, items), expected);
            EXPECT_EQ(candidates(index, needle, items), expected);
        }
    };
    expectFound({items[0]->id()});

    items.push_back(zebra(QStringLiteral("zebra crossing")));
    context.insert(items.back());
    context.save();
    expectFound({items[0]->id(), items[2]->id()});

    items[1]->setContent(QStringLiteral("a zebra after all"));
    context.remove(items[0]);
    context.save();
    expectFound({items[1]->id(), items[2]->id()});

    {
        auto other = open(true);
        items.push_back(zebra(QStringLiteral("zebra from elsewhere")));
        other->mainContext().insert(items.back());
        other->mainContext().save();
    }
    expectFound({items[1]->id(), items[2]->id(), items[3]->id()});

    container->setFailNextWrites(1);
    items[2]->setContent(QStringLiteral("no stripes"));
    EXPECT_THROW(context.save(), platform::StoreError);
    context.rollback();
    expectFound({items[1]->id(), items[2]->id(), items[3]->id()});
}

// A save does not merge the index's segments (that would cost more the larger the index grows):
// a level of 16 segments merges once saves pause, and a burst of saves with no pause (an import)
// keeps the segments a search reads bounded. The answers stay exact.
TEST_F(HistorySearchIndexTest, SavesLeaveMergingToAPause)
{
    Corpus corpus(5);
    auto container = open(true);
    const auto save = [&] {
        container->mainContext().insert(corpus.item());
        container->mainContext().save();
    };
    for (int i = 0; i < 16; ++i)
        save();
    EXPECT_EQ(segments(*container), 16);
    EXPECT_TRUE(testsupport::waitUntil([&] { return segments(*container) < 16; }));
    EXPECT_EQ(segments(*container), 1);

    int most = 0;
    for (int i = 0; i < 40; ++i) {
        save();
        most = std::max(most, segments(*container));
    }
    EXPECT_EQ(most, 32) << "31 new segments and the merged one";
    EXPECT_LT(segments(*container), most);
    expectExact(*container, corpus, 40);
}

// Bulk writes the app stopped in (an import that never ended) leave their segments unmerged: the
// next start merges every level in steps before a save may merge a level again.
TEST_F(HistorySearchIndexTest, BulkWritesLeftByAStoppedAppAreMergedAtTheNextStart)
{
    Corpus corpus(9);
    {
        auto container = open(true);
        container->substringIndex(ClipboardItem::entity())->beginBulkWrites();
        for (int i = 0; i < 40; ++i) {
            container->mainContext().insert(corpus.item());
            container->mainContext().save();
        }
        EXPECT_EQ(segments(*container), 40) << "no save merged";
    }
    auto container = open(true);
    EXPECT_TRUE(testsupport::waitUntil([&] { return segments(*container) == 1 && crisisMerge(*container) == 32; }));
    int most = 0;
    for (int i = 0; i < 40; ++i) {
        container->mainContext().insert(corpus.item());
        container->mainContext().save();
        most = std::max(most, segments(*container));
    }
    EXPECT_EQ(most, 32);
    expectExact(*container, corpus, 40);
}

// Texts too long to index are not read on the main thread when the caller takes them apart: the
// index names them, and their search off the main thread answers as the rule does for their
// content. A cancelled search never answers.
TEST_F(HistorySearchIndexTest, TextsTooLongToIndexAreSearchedOffTheMainThread)
{
    Corpus corpus(36, 4);
    auto container = open(true, 10'000);
    auto& context = container->mainContext();
    std::vector<ItemPtr> items;
    for (int i = 0; i < scaled(80); ++i) {
        items.push_back(corpus.item());
        if (i % 8 == 0)
            items.back()->setContent(corpus.text(10'000 + corpus.below(60'000)));
        context.insert(items.back());
    }
    context.save();
    HistorySearchIndex index(*container);
    const auto rowOf = [](const ItemPtr& item) { return item->persistentModelID().rowID; };
    std::vector<qint64> tooLong;
    for (const auto& item : items)
        if (HistorySearchIndex::searchableText(*item).size() > 10'000)
            tooLong.push_back(rowOf(item));
    std::sort(tooLong.begin(), tooLong.end());
    ASSERT_GE(tooLong.size(), 5u);

    for (int n = 0; n < scaled(30); ++n) {
        const QString needle = corpus.needle(items);
        if (needle.isEmpty() || needle.contains(u'\n') || needle.contains(QChar(0xFFFD)) || !needle.isValidUtf16())
            continue;
        const quint64 readsBefore = container->externalReadCount();
        std::vector<qint64> unsearched;
        const std::optional<platform::RowSet> answer = index.provider()(needle, {}, &unsearched);
        ASSERT_TRUE(answer);
        EXPECT_EQ(container->externalReadCount(), readsBefore) << "no long text read here";
        std::sort(unsearched.begin(), unsearched.end());
        EXPECT_EQ(unsearched, tooLong);

        std::optional<std::optional<platform::RowSet>> answered;
        index.searchLongTexts(needle, unsearched, [&](std::optional<platform::RowSet> rows) { answered = std::move(rows); });
        ASSERT_TRUE(testsupport::waitUntil([&] { return answered.has_value(); }));
        const std::optional<platform::RowSet>& found = *answered;
        ASSERT_TRUE(found) << "the store was read";
        for (const auto& item : items) {
            const bool isLong = std::binary_search(tooLong.begin(), tooLong.end(), rowOf(item));
            const bool inContent = isLong && item->content().contains(needle, Qt::CaseInsensitive);
            EXPECT_EQ(found->contains(rowOf(item)), inContent) << "needle \"" << needle.toStdString() << "\"";
            if (!isLong) {
                EXPECT_EQ(answer->contains(rowOf(item)), ruleMatches(*item, needle)) << needle.toStdString();
            }
        }
    }

    // The reader takes searches in turn and their answers come in that order: once the second
    // answered, the first would have.
    bool cancelledAnswered = false;
    const auto cancel = index.searchLongTexts(QStringLiteral("straße"), tooLong, [&](const std::optional<platform::RowSet>&) {
        cancelledAnswered = true;
    });
    cancel();
    bool answered = false;
    index.searchLongTexts(QStringLiteral("straße"), tooLong, [&](const std::optional<platform::RowSet>&) { answered = true; });
    ASSERT_TRUE(testsupport::waitUntil([&] { return answered; }));
    EXPECT_FALSE(cancelledAnswered);
}

// A needle longer than a phrase the index reads at once (a pasted paragraph: each of its
// trigrams reads its list again, and "the " 2 500 times took 20 s) is looked up by a window of it.
// Asked with `unsearched`, the rows holding the window are left there to be read, off the main
// thread; asked without, they are read at once. Either way the rule's rows, and only those.
TEST_F(HistorySearchIndexTest, ALongNeedleIsLookedUpByAWindowWhoseRowsAreReadForTheRest)
{
    auto container = open(true);
    auto& context = container->mainContext();
    std::vector<ItemPtr> items;
    for (const QString& content : QStringList{QStringLiteral("said ") + QStringLiteral("the ").repeated(60) + QStringLiteral("twice"),
                                   QStringLiteral("the ").repeated(8) + QStringLiteral("stop"),
                                   QStringLiteral("say \"") + QStringLiteral("the ").repeated(9) + QStringLiteral("\" twice"),
                                   QString::fromUtf8("𐐀𐐨 σοφός ").repeated(12), QStringLiteral("the end")}) {
        items.push_back(std::make_shared<ClipboardItem>(QUuid::createUuid(), content, ContentType::text));
        context.insert(items.back());
    }
    context.save();
    HistorySearchIndex index(*container);
    const struct {
        QString needle;
        bool windowed;
    } cases[] = {
        {QStringLiteral("the ").repeated(40).trimmed(), true},
        {QStringLiteral("THE ").repeated(7) + QStringLiteral("stop"), true},
        {QStringLiteral("say \"") + QStringLiteral("the ").repeated(8), true},
        {QString::fromUtf8("𐐨𐐨 ΣΟΦΌΣ ").repeated(10).trimmed(), true},
        {QStringLiteral("the the the"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.needle.toStdString());
        QSet<QUuid> expected;
        for (const auto& item : items)
            if (ruleMatches(*item, c.needle))
                expected.insert(item->id());
        ASSERT_FALSE(expected.isEmpty());
        EXPECT_EQ(candidates(index, c.needle, items), expected);

        std::vector<qint64> unsearched;
        const std::optional<platform::RowSet> answer = index.provider()(c.needle, {}, &unsearched);
        ASSERT_TRUE(answer);
        QSet<QUuid> answered;
        QSet<QUuid> left;
        for (const auto& item : items) {
            const qint64 row = item->persistentModelID().rowID;
            if (answer->contains(row))
                answered.insert(item->id());
            if (std::find(unsearched.begin(), unsearched.end(), row) != unsearched.end())
                left.insert(item->id());
        }
        if (c.windowed) {
            EXPECT_TRUE(answered.isEmpty());
            EXPECT_TRUE(left.contains(expected)) << "the rows holding the needle hold its window";
        } else {
            EXPECT_EQ(answered, expected);
            EXPECT_TRUE(left.isEmpty());
        }
    }
}
