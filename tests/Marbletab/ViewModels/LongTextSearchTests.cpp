// The history search over texts too long to read on a keystroke: searched off the main thread,
// listed when their answer comes, the search cancelled by the next keystroke.
#include "ViewModelTestSupport.h"

#include "Marbletab/Persistence/HistorySearchIndex.h"
#include "Marbletab/ViewModels/HistoryOrder.h"
#include "Marbletab/ViewModels/InMemoryTextSearch.h"
#include "Marbletab/ViewModels/SearchQuery.h"
#include "support/WaitUntil.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

using VM = ClipboardViewModel;

namespace {

// Longer than the search reads on a keystroke.
QString longText(const QString& head, const QString& tail)
{
    return head + u' ' + QString(100'000, u'z') + u' ' + tail;
}

QStringList heads(const VM::ItemList& items)
{
    QStringList texts;
    for (const auto& item : items)
        texts.append(item->storedTextHead(ClipboardItem::Fields::content.index).left(12));
    return texts;
}

// The long-text searches the view model asked for, answered by the test.
struct SearchLog {
    struct Search {
        QString needle;
        std::vector<qint64> rows;
        std::function<void(std::optional<platform::RowSet>)> done;
        bool cancelled = false;
    };
    std::vector<std::shared_ptr<Search>> searches;

    LongTextMatches::Search function()
    {
        return [this](const QString& needle, std::vector<qint64> rows, std::function<void(std::optional<platform::RowSet>)> done) {
            auto search = std::make_shared<Search>(Search{needle, std::move(rows), std::move(done)});
            searches.push_back(search);
            return [search] { search->cancelled = true; };
        };
    }
    void answer(size_t index, std::initializer_list<qint64> holding)
    {
        platform::RowSet rows;
        for (const qint64 row : holding)
            rows.insert(row);
        searches.at(index)->done(rows);
    }
    void fail(size_t index) { searches.at(index)->done(std::nullopt); }
};

} // namespace

// Typed key by key over long texts kept in the store, some too long to index: once the answers
// are in, each keystroke lists what the rule matches, and no long text was read on the main
// thread.
TEST(LongTextSearch, TypedKeyByKeyTheListEndsAsTheRuleMatches)
{
    ViewModelFixture f;
    HistorySearchIndex::addTo(*f.capture.container, 80'000);
    const QStringList words{"Straße", "STRASSE", "Kelvin", "\u212Aelvin", "report", "ΣΟΦΌΣ", "σοφός", "東京", "x1"};
    QRandomGenerator random(36);
    const auto text = [&](int count) {
        QStringList picked;
        for (int i = 0; i < count; ++i)
            picked.append(words[int(random.bounded(words.size()))]);
        return picked.join(u' ');
    };
    auto& context = f.capture.container->mainContext();
    for (int i = 0; i < 40; ++i) {
        // Long texts with words at both ends and somewhere between; some short enough to index.
        const int filler = i % 4 == 0 ? (i % 8 == 0 ? 70'000 : 120'000) : 0;
        QString content = text(1 + int(random.bounded(3)));
        if (filler)
            content += u' ' + QString(filler / 2, u'z') + u' ' + text(2) + u' ' + QString(filler / 2, u'z') + u' ' + text(1);
        context.insert(std::make_shared<ClipboardItem>(QUuid::createUuid(), content, ContentType::text, f.now().addSecs(-i)));
    }
    context.save();
    f.reload();
    HistorySearchIndex index(*f.capture.container);
    f.searchCandidates = index.provider();
    f.searchLongTexts = index.longTextSearch();
    auto& vm = f.make();
    const DatePhraseDetector detector([&] { return f.now(); }, f.calendar);

    for (int round = 0; round < 6; ++round) {
        const quint64 reads = f.capture.container->externalReadCount();
        const QString query = text(1).toLower();
        for (qsizetype length = 1; length <= query.size(); ++length) {
            vm.search(query.left(length));
            EXPECT_EQ(f.capture.container->externalReadCount(), reads);
        }
        const QString needle = SearchQuery::parse(query).text;
        const auto range = SearchQuery::dateRange(needle, detector);
        QStringList expected;
        for (const auto& item : HistoryOrder::sortedForHistory(vm.items(), SortMode::recency))
            if (SearchQuery::itemMatches(*item, needle, range))
                expected.append(item->id().toString());
        const auto listed = [&] {
            QStringList ids;
            for (const auto& item : vm.filteredItems())
                ids.append(item->id().toString());
            return ids;
        };
        ASSERT_TRUE(testsupport::waitUntil([&] { return listed() == expected; })) << "query \"" << query.toStdString() << "\"";
    }
}

TEST(LongTextSearch, ALongTextIsListedWhenItsAnswerComesAndTheNextKeystrokeCancelsItsSearch)
{
    ViewModelFixture f;
    HistorySearchIndex::addTo(*f.capture.container, 10'000); // the long text is not indexed
    auto quarterly = f.add(longText(QStringLiteral("quarterly"), QStringLiteral("Report")), ContentType::text, 2);
    f.add(QStringLiteral("short report"), ContentType::text, 1);
    HistorySearchIndex index(*f.capture.container);
    f.searchCandidates = index.provider();
    SearchLog log;
    f.searchLongTexts = log.function();
    auto& vm = f.make();
    ASSERT_FALSE(quarterly->isContentResident());
    const qint64 row = quarterly->persistentModelID().rowID;
    const quint64 reads = f.capture.container->externalReadCount();

    // Without an index answer the rule reads every text: a long one is left to the search too.
    for (const bool indexAnswers : {true, false}) {
        SCOPED_TRACE(indexAnswers ? "index" : "rule");
        if (!indexAnswers)
            f.searchCandidates = {};
        log.searches.clear();
        vm.search(QStringLiteral("re"));
        vm.search(QStringLiteral("rep"));
        EXPECT_EQ(heads(vm.filteredItems()), QStringList{"short report"}) << "the long text is not known yet";
        ASSERT_EQ(log.searches.size(), 2u);
        EXPECT_TRUE(log.searches[0]->cancelled) << "the next keystroke cancels the search";
        EXPECT_EQ(log.searches[1]->needle, QStringLiteral("rep"));
        EXPECT_EQ(log.searches[1]->rows, std::vector<qint64>{row});
        EXPECT_FALSE(log.searches[1]->cancelled);

        log.answer(1, {row});
        EXPECT_EQ(heads(vm.filteredItems()), (QStringList{"short report", "quarterly zz"}));
        // Refiltering for the same text (a copy arriving) keeps the answer.
        vm.applyFilters();
        EXPECT_EQ(heads(vm.filteredItems()), (QStringList{"short report", "quarterly zz"}));
        EXPECT_EQ(log.searches.size(), 2u);
        EXPECT_EQ(f.capture.container->externalReadCount(), reads) << "no long text read on the main thread";
    }

    // An edited text is searched as it is now; notes decide at once; an empty search field
    // cancels what is under way.
    quarterly->setContent(longText(QStringLiteral("quarterly"), QStringLiteral("summary")));
    f.capture.container->mainContext().save();
    ASSERT_FALSE(quarterly->isContentResident());
    vm.search(QStringLiteral("summary"));
    ASSERT_EQ(log.searches.size(), 3u);
    EXPECT_TRUE(vm.filteredItems().empty());
    log.answer(2, {row});
    EXPECT_EQ(heads(vm.filteredItems()), QStringList{"quarterly zz"});
    quarterly->setNotes(QStringLiteral("quarterly numbers"));
    f.capture.container->mainContext().save();
    vm.search(QStringLiteral("numbers"));
    EXPECT_EQ(heads(vm.filteredItems()), QStringList{"quarterly zz"});
    vm.search(QStringLiteral("summary"));
    ASSERT_EQ(log.searches.size(), 4u);
    vm.search(QString());
    EXPECT_TRUE(log.searches.back()->cancelled);
}

// A pasted query longer than the index looks up at once ("the " 2 500 times froze the overlay for
// 20 s): the keystroke lists what it decides itself, the texts that hold a window of the query
// are read off the main thread and listed when their answer comes, and the next query cancels
// that reading. A text held in memory is read on the keystroke, so typing a long query never
// waits for a second answer.
TEST(LongTextSearch, APastedQueryTooLongToLookUpWholeIsAnsweredOffTheKeystroke)
{
    ViewModelFixture f;
    HistorySearchIndex::addTo(*f.capture.container);
    QString pasted;
    for (int i = 0; i < 2500; ++i)
        pasted += QStringLiteral("the ");
    const QString needle = SearchQuery::parse(pasted).text;
    // Both long enough to be kept in the store; the second holds the query's start, not all of it.
    auto holder = f.add(QStringLiteral("quoted: ") + needle + QStringLiteral(" end"), ContentType::text, 3);
    auto part = f.add(QStringLiteral("the the the the the the end ") + QString(3000, u'z'), ContentType::text, 2);
    // Held in memory, and not read in its row's bytes (not ASCII).
    f.add(QStringLiteral("in the middle of the day \u2014 ") + QString(300, u'y'), ContentType::text, 1);
    HistorySearchIndex index(*f.capture.container);
    f.searchCandidates = index.provider();
    SearchLog log;
    f.searchLongTexts = log.function();
    auto& vm = f.make();
    ASSERT_FALSE(holder->isContentResident());
    std::vector<qint64> rows{holder->persistentModelID().rowID, part->persistentModelID().rowID};
    std::sort(rows.begin(), rows.end());
    const quint64 reads = f.capture.container->externalReadCount();

    vm.search(pasted);
    ASSERT_EQ(log.searches.size(), 1u) << "the texts holding a part of the query are read off the keystroke";
    EXPECT_EQ(log.searches[0]->needle, needle);
    EXPECT_EQ(log.searches[0]->rows, rows);
    EXPECT_TRUE(vm.filteredItems().empty());
    vm.search(pasted + QStringLiteral("end"));
    EXPECT_TRUE(log.searches[0]->cancelled) << "a newer query cancels the reading";
    ASSERT_EQ(log.searches.size(), 2u);
    EXPECT_EQ(log.searches[1]->rows, rows);
    log.answer(1, {holder->persistentModelID().rowID});
    EXPECT_EQ(heads(vm.filteredItems()), QStringList{"quoted: the "});
    EXPECT_EQ(f.capture.container->externalReadCount(), reads) << "no long text read on the main thread";

    // Typed, a query of a few words is read at once in the texts held in memory.
    vm.search(QStringLiteral("in the middle of the day"));
    EXPECT_EQ(heads(vm.filteredItems()), QStringList{"in the middl"});
    EXPECT_EQ(log.searches.size(), 2u);
}

// A store search that could not read the texts is tried once more; failing again, the texts are
// left out of the list until the search is asked for again.
TEST(LongTextSearch, AFailedSearchIsTriedOnceMore)
{
    ViewModelFixture f;
    HistorySearchIndex::addTo(*f.capture.container, 10'000);
    auto quarterly = f.add(longText(QStringLiteral("quarterly"), QStringLiteral("Report")), ContentType::text, 2);
    HistorySearchIndex index(*f.capture.container);
    f.searchCandidates = index.provider();
    SearchLog log;
    f.searchLongTexts = log.function();
    auto& vm = f.make();
    const qint64 row = quarterly->persistentModelID().rowID;

    vm.search(QStringLiteral("report"));
    ASSERT_EQ(log.searches.size(), 1u);
    log.fail(0);
    ASSERT_EQ(log.searches.size(), 2u) << "a failed search is tried again";
    EXPECT_EQ(log.searches[1]->rows, std::vector<qint64>{row});
    log.answer(1, {row});
    EXPECT_EQ(heads(vm.filteredItems()), QStringList{"quarterly zz"});

    vm.search(QStringLiteral("quarterly report"));
    ASSERT_EQ(log.searches.size(), 3u);
    log.fail(2);
    ASSERT_EQ(log.searches.size(), 4u);
    log.fail(3);
    EXPECT_EQ(log.searches.size(), 4u) << "tried once more only";
    EXPECT_TRUE(vm.filteredItems().empty());
    // Filtering again for the same text asks again.
    vm.applyFilters();
    ASSERT_EQ(log.searches.size(), 5u);
    log.answer(4, {row});
    EXPECT_EQ(heads(vm.filteredItems()), QStringList{"quarterly zz"});
}

// A long text held only in memory (changed and not saved yet) is not read on the keystroke: it
// is searched on a worker thread and listed when its answer comes.
TEST(LongTextSearch, ALongTextNotSavedYetIsSearchedOffTheKeystroke)
{
    ViewModelFixture f;
    auto draft = f.add(QStringLiteral("draft"), ContentType::text, 2);
    f.add(QStringLiteral("short report"), ContentType::text, 1);
    auto& vm = f.make();
    draft->setContent(longText(QStringLiteral("draft"), QStringLiteral("Report")));
    vm.applyFilters();
    ASSERT_TRUE(draft->hasUnsavedChanges());

    vm.search(QStringLiteral("rep"));
    EXPECT_EQ(heads(vm.filteredItems()), QStringList{"short report"}) << "the long text is not known yet";
    vm.search(QStringLiteral("report"));
    EXPECT_TRUE(testsupport::waitUntil([&] { return vm.filteredItems().size() == 2; }));
    EXPECT_EQ(heads(vm.filteredItems()), (QStringList{"short report", "draft zzzzzz"}));
}

// The rule of platform::containsIgnoringCase(), read in pieces: a match across two pieces is
// found, and a cancelled search finds nothing.
TEST(LongTextSearch, TextsInMemoryAreReadInPiecesByTheRule)
{
    const qsizetype piece = 512 * 1024;
    const auto at = [](qsizetype offset, const QString& word) -> QString {
        return QString(offset, u'x') + word + QString(1000, u'y');
    };
    const struct {
        QString text;
        QString needle;
        bool holds;
    } cases[] = {
        {at(piece - 3, QStringLiteral("STRASSE")), QStringLiteral("strasse"), true},
        {at(piece - 1, QStringLiteral("Kelvin")), QStringLiteral("kELVIN"), true},
        {at(2 * piece, QStringLiteral("Σοφός")), QStringLiteral("ΣΟΦΌΣ"), true},
        {at(piece - 3, QStringLiteral("STRAS SE")), QStringLiteral("strasse"), false},
        {QStringLiteral("short"), QStringLiteral("Short"), true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(InMemoryTextSearch::holds(c.text, c.needle, [] { return false; }), c.holds) << c.needle.toStdString();
        EXPECT_FALSE(InMemoryTextSearch::holds(c.text, c.needle, [] { return true; }));
    }
}
