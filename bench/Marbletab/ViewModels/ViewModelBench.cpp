// The cost of the overlay's view model over a large history: one search keystroke (a full
// applyFilters() run through search(query:)) for queries of 1, 2, 3 and 8 characters, and the
// re-filter that follows one new capture. Reported as the 95th percentile of single runs. The
// whole history listed again a slice per turn, as after an import: the main thread's longest
// turn. Then keystrokes with texts of 100 MB in the history, which are searched off the main thread, and
// smart lists whose patterns backtrack without end, over 10 000 sentences, also as keys typed one
// after another with three such lists (the main thread's longest pause).
//
// The history is 100 000 stored items from a seeded generator: mostly prose of a few words to a
// few sentences, links, code, addresses, numbers, colours, images and files, some tagged, some
// with notes, from a dozen applications; 2 % saved, two named groups and two smart lists.
//
// Then keys typed as a user types them, over the history of a year's copies that the app's
// outside benchmark migrates (UserHistory: prose of 20 B–5 KB in words of several scripts,
// links, code, short bits), with the words and keys that benchmark types.

#include "ViewModelTestSupport.h"

#include "Marbletab/App/MarbletabApp.h"
#include "Marbletab/Persistence/HistorySearchIndex.h"
#include "Marbletab/Persistence/LegacyStorageMigrator.h"
#include "Marbletab/ViewModels/SearchQuery.h"
#include "Platform/ObjectStore/ModelContainer.h"
#include "Platform/ObjectStore/StoreError.h"
#include "Platform/ObjectStore/SubstringIndex.h"
#include "Platform/UserDefaults.h"
#include "UserHistory.h"
#include "bench/support/MainThreadGaps.h"
#include "tests/support/ProcessMemory.h"

#include <QCoreApplication>
#include <QFile>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QThread>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <malloc.h>
#include <map>
#include <utility>

namespace {

constexpr int historySize = 100'000;

const QStringList& words()
{
    static const QStringList list = QStringLiteral(
        "the of and to in is you that it he was for on are as with his they at be this have from or one had by "
        "word but not what all were we when your can said there use an each which she do how their if will up "
        "other about out many then them these so some her would make like him into time has look two more write "
        "go see number no way could people my than first water been call who oil its now find long down day did "
        "get come made may part meeting invoice project release budget report customer server deploy review "
        "schedule password template draft summary quarterly agenda contract shipping payment account settings "
        "kubernetes postgres function return const struct template lambda vector string builder pipeline")
                                        .split(QLatin1Char(' '));
    return list;
}

double percentile95(const std::vector<double>& values)
{
    std::vector<double> sorted = values;
    std::sort(sorted.begin(), sorted.end());
    return sorted[size_t(std::ceil(0.95 * double(sorted.size()))) - 1];
}

// Builds the items with a fixed seed, so every run searches the same history.
class Corpus {
public:
    explicit Corpus(quint32 seed) : random_(seed) {}

    std::shared_ptr<ClipboardItem> item(int index, const QDateTime& now)
    {
        static const QStringList apps{"Firefox", "Terminal", "Code", "Slack", "Mail", "Notes",
                                      "Files", "Calendar", "Chrome", "Editor", "Spreadsheet", "Chat"};
        static const QStringList tags{"work", "home", "urgent", "todo", "Project-X", "receipts", "snippets", "ideas"};
        const int roll = int(random_.bounded(100));
        ContentType type = ContentType::text;
        QString content;
        if (roll < 60) {
            content = sentence(3 + int(random_.bounded(roll < 2 ? 600 : 30)));
        } else if (roll < 70) {
            type = ContentType::url;
            content = QStringLiteral("https://%1.example.com/%2/%3?id=%4").arg(word(), word(), word()).arg(index);
        } else if (roll < 78) {
            type = ContentType::code;
            content = QStringLiteral("const %1 = %2(%3);\nreturn %1.%4;").arg(word(), word(), word(), word());
        } else if (roll < 83) {
            type = ContentType::email;
            content = QStringLiteral("%1.%2@example.org").arg(word(), word());
        } else if (roll < 86) {
            type = ContentType::phone;
            content = QStringLiteral("+49 30 %1").arg(random_.bounded(1'000'000, 9'999'999));
        } else if (roll < 88) {
            type = ContentType::color;
            content = QStringLiteral("#%1").arg(random_.bounded(0x1000000), 6, 16, QLatin1Char('0'));
        } else if (roll < 95) {
            type = ContentType::image;
            content = QStringLiteral("[Image]");
        } else {
            type = ContentType::file;
            content = QStringLiteral("/home/user/Documents/%1-%2.pdf").arg(word(), word());
        }
        auto made = std::make_shared<ClipboardItem>(QUuid::createUuid(), content, type, now.addSecs(-37LL * index));
        made->setSourceApp(apps[int(random_.bounded(apps.size()))]);
        if (random_.bounded(10) == 0)
            made->setTags({tags[int(random_.bounded(tags.size()))]});
        if (random_.bounded(50) == 0)
            made->setNotes(sentence(6));
        if (random_.bounded(5) == 0) {
            made->setUseCount(1 + random_.bounded(20));
            made->setLastUsedAt(now.addSecs(-qint64(random_.bounded(90 * 86400))));
        }
        return made;
    }

    quint32 bounded(quint32 limit) { return random_.bounded(limit); }

private:
    QString word() { return words()[int(random_.bounded(words().size()))]; }
    QString sentence(int count)
    {
        QStringList picked;
        for (int i = 0; i < count; ++i)
            picked.append(word());
        QString text = picked.join(QLatin1Char(' '));
        text[0] = text[0].toUpper();
        return text + QLatin1Char('.');
    }

    QRandomGenerator random_;
};

// One history of 100 000 items with its groups and lists, built once per run.
ViewModelFixture& fixture()
{
    static ViewModelFixture* made = [] {
        auto* f = new ViewModelFixture;
        HistorySearchIndex::addTo(*f->capture.container);
        Corpus corpus(20'240'601);
        auto& context = f->capture.container->mainContext();
        QList<QUuid> saved, work, home;
        for (int i = 0; i < historySize; ++i) {
            auto item = corpus.item(i, f->now());
            const quint32 roll = corpus.bounded(100);
            if (roll < 2) {
                item->setIsPinned(true);
                saved.append(item->id());
                if (work.size() < 200 && roll == 0)
                    work.append(item->id());
                else if (home.size() < 200)
                    home.append(item->id());
            }
            context.insert(item);
            if (i % 5000 == 4999)
                context.save();
        }
        context.save();
        for (const auto& group : f->capture.snippets->collections())
            if (group->id() == ClipboardCollection::savedGroupID())
                group->setItemIDs(saved);
        f->capture.snippets->flush();
        f->addGroup(QStringLiteral("Work"), work);
        f->addGroup(QStringLiteral("Home"), home);
        f->addSmartList(QStringLiteral("Links"), {{CriterionField::type, CriterionOp::is_, QStringLiteral("url")}});
        f->addSmartList(QStringLiteral("From the terminal"),
                        {{CriterionField::app, CriterionOp::is_, QStringLiteral("Terminal")}});
        f->addSmartList(QStringLiteral("Current App"), {}, SmartMatchMode::all, true);
        f->make();
        // The manager lists a long history in slices on later turns: the whole of it is searched.
        while (!f->capture.manager->loader().isLoaded())
            QCoreApplication::processEvents();
        ViewModelFixture::settle();
        static HistorySearchIndex index(*f->capture.container);
        f->searchCandidates = index.provider();
        return f;
    }();
    return *made;
}

// Queries of one length, taken in turn (across repetitions too) so that no two keystrokes in a
// row are alike.
const QStringList& queriesOfLength(int length)
{
    static const std::map<int, QStringList> table{
        {1, {"e", "q", "x", "7"}},
        {2, {"th", "zo", "in", "qu"}},
        {3, {"the", "ing", "xyz", "url"}},
        {8, {"function", "download", "zzzzzzzz", "schedule"}},
    };
    return table.at(length);
}

// The heap (glibc's count of bytes handed out) and resident size at the stages of loading the
// user's history, for typedKeyMemory.
struct LoadStages {
    double heapOpenMb = 0, heapLoadedMb = 0, rssMb = 0, heapFreeMb = 0, contentMb = 0, items = 0;
};
LoadStages& loadStages()
{
    static LoadStages stages;
    return stages;
}

double heapMb()
{
    return double(mallinfo2().uordblks) / 1e6;
}

// The history of a year's copies, migrated from the legacy history file as the app's first
// launch migrates it, its index merged as the app merges it afterwards, then opened afresh and
// loaded whole as a later launch loads it. The migrated store is kept beside the legacy file.
ViewModelFixture& userHistory()
{
    static ViewModelFixture* made = [] {
        MarbletabApp::configureAllocator();
        auto* f = new ViewModelFixture;
        const QString legacy = UserHistory::cached(UserHistory::corpusFolder(), UserHistory::Form::legacyHistory, historySize);
        const QString migrated = legacy + QStringLiteral(".store");
        const QString store = f->capture.dir.filePath(QStringLiteral("marbletab.store"));
        if (!QFile::exists(migrated)) {
            HistorySearchIndex::addTo(*f->capture.container);
            const QString copy = f->capture.dir.filePath(QStringLiteral("clipboard_items.json"));
            platform::UserDefaults defaults(f->capture.dir.filePath(QStringLiteral("legacy-settings.json")));
            if (!QFile::copy(legacy, copy) || !LegacyStorageMigrator::runIfNeeded(*f->capture.container, copy, defaults))
                qFatal("could not migrate %s", qPrintable(legacy));
            // The store's writer copies the migration's log in and cuts it, holding the store
            // meanwhile: a step that finds it held is taken again, as the app's merging does.
            auto* index = f->capture.container->substringIndex(ClipboardItem::entity());
            for (bool more = true; more;) {
                try {
                    more = index->mergeStep(-1);
                } catch (const platform::StoreError& error) {
                    if (!error.isBusy())
                        throw;
                    QThread::msleep(50);
                }
            }
            f->capture.close();
            if (!QFile::copy(store, migrated))
                qFatal("could not keep %s", qPrintable(migrated));
        } else {
            f->capture.close();
            QFile::remove(store);
            if (!QFile::copy(migrated, store))
                qFatal("could not copy %s", qPrintable(migrated));
        }
        f->capture.open();
        HistorySearchIndex::addTo(*f->capture.container);
        LoadStages& stages = loadStages();
        stages.heapOpenMb = heapMb();
        // The overlay's view model exists while the history loads, as in the app: the facts are
        // made a slice at a time.
        f->make();
        while (!f->capture.manager->loader().isLoaded())
            QCoreApplication::processEvents();
        ViewModelFixture::settle();
        stages.heapLoadedMb = heapMb();
        stages.heapFreeMb = double(mallinfo2().fordblks) / 1e6;
        stages.rssMb = double(ProcessMemory::residentBytes(QCoreApplication::applicationPid(), "VmRSS")) / 1e6;
        const auto& items = f->capture.manager->items();
        stages.items = double(items.size());
        for (const auto& item : items)
            stages.contentMb += double(item->packedText(ClipboardItem::Fields::content.index).value_or(QByteArrayView()).size()) / 1e6;
        static HistorySearchIndex search(*f->capture.container);
        f->searchCandidates = search.provider();
        return f;
    }();
    return *made;
}

// Where the memory of the loaded history goes: the heap after the store opened, what loading the
// history added (`loaded_mb`): the items' contents as UTF-8 (`content_mb`), the item objects
// with their control blocks (`objects_mb`), the view model's facts (`facts_mb`) and the rest (the
// rows' other fields, the lists, the store's registry, the allocator's own words); the heap kept
// free, the resident size.
void userHistoryMemory(benchmark::State& state)
{
    userHistory();
    for (auto _ : state) {
    }
    const LoadStages& stages = loadStages();
    const double objectsMb = stages.items * double(sizeof(ClipboardItem) + 16) / 1e6;
    const double factsMb = stages.items * double(sizeof(HistoryFacts::Entry)) / 1e6;
    state.counters["heap_open_mb"] = stages.heapOpenMb;
    state.counters["loaded_mb"] = stages.heapLoadedMb - stages.heapOpenMb;
    state.counters["content_mb"] = stages.contentMb;
    state.counters["objects_mb"] = objectsMb;
    state.counters["facts_mb"] = factsMb;
    state.counters["rest_mb"] = stages.heapLoadedMb - stages.heapOpenMb - stages.contentMb - objectsMb - factsMb;
    state.counters["heap_free_mb"] = stages.heapFreeMb;
    state.counters["rss_mb"] = stages.rssMb;
}

// One key typed into the search field: the eight words of the outside benchmark, typed key by key
// (each key extends the last query), each word erased key by key before the next (not timed), as
// in that benchmark. 40 repetitions are its 40 keys.
void typedKey(benchmark::State& state)
{
    ViewModelFixture& f = userHistory();
    static const QStringList words = UserHistory::queryWords(8);
    static int key = 0;
    const QString& word = words[(key / 5) % words.size()];
    const int typed = key++ % 5 + 1;
    if (typed == 1) {
        const QString last = f.viewModel->searchQuery();
        for (qsizetype kept = last.size() - 1; kept >= 0; --kept)
            f.viewModel->search(last.left(kept));
    }
    for (auto _ : state) {
        f.viewModel->search(word.left(typed));
        benchmark::DoNotOptimize(f.viewModel->filteredItems().size());
    }
    state.counters["rows"] = double(f.viewModel->filteredItems().size());
}

// One key erased from the search field (a backspace): each of the eight words typed whole (not
// timed), then erased key by key. 40 repetitions are its 40 erasing keys; each query they leave
// was typed a moment before.
void erasedKey(benchmark::State& state)
{
    ViewModelFixture& f = userHistory();
    static const QStringList words = UserHistory::queryWords(8);
    static int key = 0;
    const QString& word = words[(key / 5) % words.size()];
    const int kept = 4 - key++ % 5;
    if (kept == 4)
        for (qsizetype typed = 1; typed <= word.size(); ++typed)
            f.viewModel->search(word.left(typed));
    for (auto _ : state) {
        f.viewModel->search(word.left(kept));
        benchmark::DoNotOptimize(f.viewModel->filteredItems().size());
    }
    state.counters["rows"] = double(f.viewModel->filteredItems().size());
}

// One keystroke as the app runs it: sketches of the items' texts decide most items, the
// history's search index answers for long texts kept in the store and for needles that leave
// many items open.
void searchKeystroke(benchmark::State& state)
{
    ViewModelFixture& f = fixture();
    const QStringList& queries = queriesOfLength(int(state.range(0)));
    static int turn = 0;
    for (auto _ : state) {
        f.viewModel->search(queries[turn++ % queries.size()]);
        benchmark::DoNotOptimize(f.viewModel->filteredItems().size());
    }
    state.counters["rows"] = double(f.viewModel->filteredItems().size());
    state.counters["items"] = double(f.viewModel->items().size());
}

// The same without the index: items the sketches leave open are read and tested by the rule.
void searchKeystrokeWithoutIndex(benchmark::State& state)
{
    ViewModelFixture& f = fixture();
    const QStringList& queries = queriesOfLength(int(state.range(0)));
    auto index = std::exchange(f.searchCandidates, {});
    static int turn = 0;
    for (auto _ : state) {
        f.viewModel->search(queries[turn++ % queries.size()]);
        benchmark::DoNotOptimize(f.viewModel->filteredItems().size());
    }
    f.searchCandidates = std::move(index);
}

// A new capture reaches the view model as a new history list: its delivery copies the list and
// re-filters the History surface.
void refilterAfterCapture(benchmark::State& state)
{
    ViewModelFixture& f = fixture();
    f.viewModel->search(QString());
    ClipboardManager& manager = *f.capture.manager;
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ++n;
        auto captured = std::make_shared<ClipboardItem>(QUuid::createUuid(), QStringLiteral("capture %1").arg(n),
                                                        ContentType::text, f.now().addSecs(n));
        f.capture.container->mainContext().insert(captured);
        ClipboardManager::ItemList list = manager.items();
        list.push_front(captured);
        manager.setItems(std::move(list));
        state.ResumeTiming();
        QCoreApplication::processEvents();
    }
    state.counters["rows"] = double(f.viewModel->filteredItems().size());
}

// The whole history listed again, as after an import (and at a launch): the stored rows are read
// a slice per turn while the view model is there, its lists hidden. Timed: the main thread's
// longest turn from the start to the view model's last delivery.
void reloadInSlices(benchmark::State& state)
{
    ViewModelFixture& f = fixture();
    ClipboardManager& manager = *f.capture.manager;
    f.viewModel->setListsShown(false);
    for (auto _ : state) {
        bool delivered = false;
        QMetaObject::Connection connection = QObject::connect(&manager, &ClipboardManager::historyLoaded, [&] {
            // Queued after the view model's delivery of the last slice.
            QMetaObject::invokeMethod(QCoreApplication::instance(), [&] { delivered = true; }, Qt::QueuedConnection);
        });
        const qint64 longest = MainThreadGaps::longestWhile([&] { manager.loader().loadInSlices(); },
                                                            [&] { return delivered; }, 120'000);
        QObject::disconnect(connection);
        state.SetIterationTime(double(longest) / 1e3);
    }
    f.viewModel->setListsShown(true);
    state.counters["items"] = double(f.viewModel->items().size());
}

void configure(benchmark::internal::Benchmark* benchmark)
{
    benchmark->Iterations(1)->Repetitions(40)->ComputeStatistics("p95", percentile95)->ReportAggregatesOnly(true)
        ->Unit(benchmark::kMillisecond);
}

struct HugeTextHistory {
    ViewModelFixture fixture;
    std::unique_ptr<HistorySearchIndex> index;
};

// A history of 10 000 items of the corpus and `huge` texts of 100 MB each (words of the corpus, too
// long to index), built once per count.
HugeTextHistory& hugeTextHistory(int huge)
{
    static std::map<int, HugeTextHistory*> made;
    HugeTextHistory*& history = made[huge];
    if (history)
        return *history;
    history = new HugeTextHistory;
    ViewModelFixture* f = &history->fixture;
    HistorySearchIndex::addTo(*f->capture.container);
    Corpus corpus(20'260'036);
    auto& context = f->capture.container->mainContext();
    for (int i = 0; i < 10'000; ++i)
        context.insert(corpus.item(i, f->now()));
    context.save();
    for (int i = 0; i < huge; ++i) {
        QString text;
        text.reserve(100 * 1024 * 1024 + 100);
        while (text.size() < 100 * 1024 * 1024) {
            text += words()[int(corpus.bounded(quint32(words().size())))];
            text += QLatin1Char(' ');
        }
        context.insert(std::make_shared<ClipboardItem>(QUuid::createUuid(), text, ContentType::text,
                                                       f->now().addSecs(-600 * (i + 1))));
        context.save();
    }
    f->make();
    while (!f->capture.manager->loader().isLoaded())
        QCoreApplication::processEvents();
    ViewModelFixture::settle();
    history->index = std::make_unique<HistorySearchIndex>(*f->capture.container);
    f->searchCandidates = history->index->provider();
    return *history;
}

double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// One keystroke with texts of 100 MB in the history (range 0: how many; range 1: 0 for a word the
// huge texts hold early, 1 for one they do not hold, which reads them to the end). Timed: the
// main thread's CPU for the keystroke. Counters: the main thread's CPU when the long texts'
// answer comes (the list's update), the time until it came, and the longest gap of the main
// thread's event loop from the keystroke to the answer.
void hugeTextKeystroke(benchmark::State& state)
{
    HugeTextHistory& history = hugeTextHistory(int(state.range(0)));
    ViewModelFixture& f = history.fixture;
    static const QStringList present{"quarterly", "pipeline", "invoice", "schedule"};
    static const QStringList absent{"xylophone", "quokkas", "zeppelin", "marzipan"};
    const QStringList& queries = state.range(1) ? absent : present;
    const LongTextMatches::Search search = history.index->longTextSearch();
    bool started = false;
    bool arrived = false;
    double answerCpuMs = 0;
    f.searchLongTexts = [&](const QString& needle, std::vector<qint64> rows, std::function<void(std::optional<platform::RowSet>)> done) {
        started = true;
        return search(needle, std::move(rows), [&, done = std::move(done)](std::optional<platform::RowSet> held) {
            const double start = threadCpuMs();
            done(std::move(held));
            answerCpuMs = threadCpuMs() - start;
            arrived = true;
        });
    };
    static int turn = 0;
    double waitedMs = 0;
    double longestGapMs = 0;
    for (auto _ : state) {
        started = false;
        arrived = false;
        const double start = threadCpuMs();
        f.viewModel->search(queries[turn++ % queries.size()]);
        state.SetIterationTime((threadCpuMs() - start) / 1e3);
        if (!started) {
            state.SkipWithError("the keystroke searched no long text");
            break;
        }
        // A 1 ms timer ticks on the event loop meanwhile: the longest time between two ticks is
        // how long the loop could answer nothing.
        QElapsedTimer clock;
        clock.start();
        qint64 last = 0;
        QTimer ticker;
        ticker.setInterval(1);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            longestGapMs = std::max(longestGapMs, double(clock.elapsed() - last));
            last = clock.elapsed();
        });
        ticker.start();
        while (!arrived)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        waitedMs = double(clock.elapsed());
    }
    state.counters["answer_cpu_ms"] = answerCpuMs;
    state.counters["answer_ms"] = waitedMs;
    state.counters["gap_ms"] = longestGapMs;
    state.counters["rows"] = double(f.viewModel->filteredItems().size());
    f.viewModel->search(QString());
    f.searchLongTexts = {};
}

// What one keystroke cost before: the index searched the texts too long to index on the spot.
void hugeTextInPlace(benchmark::State& state)
{
    HistorySearchIndex& index = *hugeTextHistory(int(state.range(0))).index;
    static const QStringList absent{"xylophone", "quokkas", "zeppelin", "marzipan"};
    static int turn = 0;
    for (auto _ : state) {
        const double start = threadCpuMs();
        benchmark::DoNotOptimize(index.rowsContaining(absent[turn++ % absent.size()]));
        state.SetIterationTime((threadCpuMs() - start) / 1e3);
    }
}

// 10 000 items of sentences in lower case ending in a full stop, on which both patterns of
// runawayPatterns backtrack without end, and a tenth of word lists they match at once.
ViewModelFixture& sentenceHistory()
{
    static ViewModelFixture* made = [] {
        auto* f = new ViewModelFixture;
        QRandomGenerator random(20'261'216);
        auto& context = f->capture.container->mainContext();
        for (int i = 0; i < 10'000; ++i) {
            QStringList picked;
            for (int w = 0, count = 4 + int(random.bounded(16)); w < count; ++w)
                picked.append(words()[int(random.bounded(words().size()))]);
            const QString content = picked.join(QLatin1Char(' ')) + (i % 10 ? QStringLiteral(".") : QString());
            context.insert(std::make_shared<ClipboardItem>(QUuid::createUuid(), content, ContentType::text,
                                                           f->now().addSecs(-37LL * i)));
        }
        context.save();
        f->make();
        while (!f->capture.manager->loader().isLoaded())
            QCoreApplication::processEvents();
        ViewModelFixture::settle();
        return f;
    }();
    return *made;
}

const QStringList runawayPatterns{QStringLiteral(R"(^(\w+\s?)*$)"), QStringLiteral("^([a-z ]+)*$")};

// The first showing of a smart list whose pattern backtracks without end on most items: every
// item is tested (range 0: which pattern). Each iteration lists a new list, which no earlier pass
// has tested.
void runawayPatternShowing(benchmark::State& state)
{
    ViewModelFixture& f = sentenceHistory();
    const QString pattern = runawayPatterns[int(state.range(0))];
    for (auto _ : state) {
        state.PauseTiming();
        auto list = f.addSmartList(QStringLiteral("Pattern"), {{CriterionField::content, CriterionOp::matchesRegex, pattern}});
        state.ResumeTiming();
        f.viewModel->restoreSmartList(list);
        benchmark::DoNotOptimize(f.viewModel->filteredItems().size());
        state.PauseTiming();
        state.counters["rows"] = double(f.viewModel->filteredItems().size());
        f.viewModel->resetSurfaceToHistory();
        f.capture.snippets->deleteSmartList(list);
        ViewModelFixture::settle();
        state.ResumeTiming();
    }
}

// A search keystroke with such a list among the smart lists, once its members are known.
void runawayPatternKeystroke(benchmark::State& state)
{
    ViewModelFixture& f = sentenceHistory();
    auto list = f.addSmartList(QStringLiteral("Pattern"),
                               {{CriterionField::content, CriterionOp::matchesRegex, runawayPatterns[int(state.range(0))]}});
    f.viewModel->search(QStringLiteral("a"));
    static int turn = 0;
    for (auto _ : state) {
        f.viewModel->search(queriesOfLength(2)[turn++ % 4]);
        benchmark::DoNotOptimize(f.viewModel->filteredItems().size());
    }
    f.viewModel->search(QString());
    f.capture.snippets->deleteSmartList(list);
    ViewModelFixture::settle();
}

// 10 000 items of a few words and a run of "a" that nested quantifiers backtrack on until their step
// limit; a tenth end in "b" instead and match "(a+)+b" at once.
ViewModelFixture& nestedQuantifierHistory()
{
    static ViewModelFixture* made = [] {
        auto* f = new ViewModelFixture;
        QRandomGenerator random(20'261'218);
        auto& context = f->capture.container->mainContext();
        for (int i = 0; i < 10'000; ++i) {
            QStringList picked;
            for (int w = 0, count = 3 + int(random.bounded(8)); w < count; ++w)
                picked.append(words()[int(random.bounded(words().size()))]);
            picked.append(QString(20 + i % 12, u'a') + (i % 10 ? QStringLiteral("!") : QStringLiteral("b")));
            context.insert(std::make_shared<ClipboardItem>(QUuid::createUuid(), picked.join(QLatin1Char(' ')),
                                                           ContentType::text, f->now().addSecs(-41LL * i)));
        }
        context.save();
        f->make();
        while (!f->capture.manager->loader().isLoaded())
            QCoreApplication::processEvents();
        ViewModelFixture::settle();
        return f;
    }();
    return *made;
}

// Seven keys typed one after another ("meeting") with three smart lists of nested quantifiers that
// no keystroke has tested yet, each key's sections waited for until they are the complete answer:
// the main thread's longest pause over the seven keys, and their time from the first key to the
// last answer.
void nestedPatternListsTypedKeys(benchmark::State& state)
{
    ViewModelFixture& f = nestedQuantifierHistory();
    ClipboardViewModel& vm = *f.viewModel;
    const QString typed = QStringLiteral("meeting");
    const DatePhraseDetector detector([&] { return f.now(); }, f.calendar);
    const auto shape = [](const std::vector<SearchSection>& sections) {
        std::vector<std::pair<QString, size_t>> ids;
        for (const SearchSection& section : sections)
            ids.emplace_back(section.id, section.items().size());
        return ids;
    };
    double longestPauseMs = 0;
    double keysMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<std::shared_ptr<SmartList>> lists;
        for (const QString& pattern : {QStringLiteral("(a+)+b"), QStringLiteral("(a+)+c"), QStringLiteral("(a|aa)+d")})
            lists.push_back(f.addSmartList(pattern, {{CriterionField::content, CriterionOp::matchesRegex, pattern}}));
        ViewModelFixture::settle();
        // The complete answer of each key, found at once.
        std::vector<std::vector<std::pair<QString, size_t>>> expected;
        for (qsizetype length = 1; length <= typed.size(); ++length)
            expected.push_back(shape(ClipboardViewModel::crossRoomSections(vm.items(), vm.collections(), vm.smartLists(),
                                                           SearchQuery::parse(typed.left(length)), vm.activeFilter(),
                                                           std::nullopt, SortMode::recency, std::nullopt, std::nullopt,
                                                           f.now(), detector, {})));
        state.ResumeTiming();
        QElapsedTimer clock;
        clock.start();
        for (qsizetype length = 1; length <= typed.size(); ++length) {
            bool pressed = false;
            const qint64 pause = MainThreadGaps::longestWhile(
                [&] {
                    vm.search(typed.left(length));
                    pressed = true;
                },
                [&] { return pressed && shape(vm.searchSections()) == expected[size_t(length - 1)]; });
            if (pause < 0) {
                state.SkipWithError("a key's answer never came");
                break;
            }
            longestPauseMs = std::max(longestPauseMs, double(pause));
        }
        keysMs = double(clock.elapsed());
        state.PauseTiming();
        vm.search(QString());
        for (const auto& list : lists)
            f.capture.snippets->deleteSmartList(list);
        ViewModelFixture::settle();
        state.ResumeTiming();
    }
    state.counters["longest_pause_ms"] = longestPauseMs;
    state.counters["keys_ms"] = keysMs;
}

} // namespace

BENCHMARK(nestedPatternListsTypedKeys)->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);
BENCHMARK(runawayPatternShowing)->Arg(0)->Arg(1)->Apply(configure);
BENCHMARK(runawayPatternKeystroke)->Arg(0)->Arg(1)->Apply(configure);
BENCHMARK(userHistoryMemory)->Iterations(1);
BENCHMARK(typedKey)->Apply(configure);
BENCHMARK(erasedKey)->Apply(configure);
BENCHMARK(searchKeystroke)->Arg(1)->Arg(2)->Arg(3)->Arg(8)->Apply(configure);
BENCHMARK(searchKeystrokeWithoutIndex)->Arg(1)->Arg(2)->Arg(3)->Arg(8)->Apply(configure);
BENCHMARK(refilterAfterCapture)->Apply(configure);
BENCHMARK(reloadInSlices)->Iterations(1)->Repetitions(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(hugeTextKeystroke)
    ->Args({1, 0})->Args({1, 1})->Args({4, 0})->Args({4, 1})
    ->Iterations(1)->Repetitions(8)->UseManualTime()->ComputeStatistics("max", [](const std::vector<double>& v) {
        return *std::max_element(v.begin(), v.end());
    })->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
BENCHMARK(hugeTextInPlace)->Arg(1)->Arg(4)->Iterations(1)->Repetitions(2)->UseManualTime()->Unit(benchmark::kMillisecond);
