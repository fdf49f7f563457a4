// The smart-list builder's live count over a history of 100 000 items: from an edit of the form to
// the count arriving on the main thread, for conditions of one kind each, then the worst case of
// five; and the first count when the builder opens, which copies the history first.
#include "Marbletab/Views/Library/SmartListMatchCounter.h"

#include <QCoreApplication>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>

namespace {

const SmartListMatchCounter::ItemList& history()
{
    static const SmartListMatchCounter::ItemList items = [] {
        SmartListMatchCounter::ItemList made;
        QRandomGenerator random(7);
        const QStringList words{"invoice", "meeting", "lazy", "dog", "report", "draft", "naïve", "Grüße",
                                "lunch", "tomorrow", "budget", "https://example.com/a", "call", "notes"};
        const QStringList apps{"Firefox", "Terminal", "Thunderbird", "Text Editor", "Slack"};
        const QDateTime now = QDateTime::currentDateTimeUtc();
        for (int i = 0; i < 100000; ++i) {
            QString text;
            // Lengths around 120 characters, a few much longer.
            const int length = i % 50 == 0 ? 2000 : 40 + int(random.bounded(160));
            while (text.size() < length)
                text += words[int(random.bounded(words.size()))] + u' ';
            text += QString::number(i);
            const ContentType type = i % 7 == 0 ? ContentType::url : i % 11 == 0 ? ContentType::code : ContentType::text;
            auto item = std::make_shared<ClipboardItem>(QUuid::createUuid(), text, type, now.addSecs(-i * 90));
            item->setSourceApp(apps[i % apps.size()]);
            if (i % 13 == 0)
                item->setTags({QStringLiteral("work"), QStringLiteral("2024")});
            item->setIsPinned(i % 17 == 0);
            made.push_back(item);
        }
        return made;
    }();
    return items;
}

SmartListMatchCounter::Dependencies dependencies()
{
    return {[]() -> const SmartListMatchCounter::ItemList& { return history(); },
            [] { return QDateTime::currentDateTimeUtc(); }};
}

int waitForCount(SmartListMatchCounter& counter)
{
    while (counter.isCounting())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return counter.count().value_or(-1);
}

// One edit with the builder open: the history is already copied.
void edit(benchmark::State& state, const QList<SmartCriterion>& criteria, SmartMatchMode mode)
{
    SmartListMatchCounter counter(dependencies());
    counter.recount({}, SmartMatchMode::all);
    waitForCount(counter);
    int matched = 0;
    for (auto _ : state) {
        counter.recount(criteria, mode);
        matched = waitForCount(counter);
    }
    state.counters["matched"] = matched;
}

// Opening the builder: the first count copies the whole history, in slices, then counts.
void open(benchmark::State& state)
{
    history();
    for (auto _ : state) {
        SmartListMatchCounter counter(dependencies());
        counter.recount({}, SmartMatchMode::all);
        benchmark::DoNotOptimize(waitForCount(counter));
    }
}

const QList<SmartCriterion> worstCase{{CriterionField::content, CriterionOp::matchesRegex, QStringLiteral("\\d{3}$")},
                                      {CriterionField::content, CriterionOp::contains, QStringLiteral("lazy dog")},
                                      {CriterionField::app, CriterionOp::isNot, QStringLiteral("Terminal")},
                                      {CriterionField::date, CriterionOp::within, QStringLiteral("last30")},
                                      {CriterionField::length, CriterionOp::greaterThan, QStringLiteral("50")}};

} // namespace

// Wall time from the edit to the count, and the CPU time of every thread it took.
#define EDIT_BENCHMARK(name, ...) \
    BENCHMARK_CAPTURE(edit, name, __VA_ARGS__)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime()

EDIT_BENCHMARK(typeIsText, {{CriterionField::type, CriterionOp::is_, "text"}}, SmartMatchMode::all);
EDIT_BENCHMARK(contentContains, {{CriterionField::content, CriterionOp::contains, "budget"}}, SmartMatchMode::all);
EDIT_BENCHMARK(contentRegex, {{CriterionField::content, CriterionOp::matchesRegex, "INV-\\d+|\\d{3}$"}},
               SmartMatchMode::all);
EDIT_BENCHMARK(tagIs, {{CriterionField::tag, CriterionOp::is_, "work"}}, SmartMatchMode::all);
EDIT_BENCHMARK(dateWithin, {{CriterionField::date, CriterionOp::within, "last7"}}, SmartMatchMode::all);
EDIT_BENCHMARK(fiveAll, worstCase, SmartMatchMode::all);
EDIT_BENCHMARK(fiveAny, worstCase, SmartMatchMode::any);
BENCHMARK(open)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
