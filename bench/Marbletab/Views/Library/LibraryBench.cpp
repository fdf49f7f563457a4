// The smart-list builder's live count: one whole count over a history of 100 000 items, as each
// edit of the form starts one. Conditions of one kind each, then the worst case of five.
#include "Marbletab/Views/Library/SmartListMatchCounter.h"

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

void count(benchmark::State& state, const QList<SmartCriterion>& criteria, SmartMatchMode mode)
{
    const auto& items = history();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const Calendar calendar = Calendar::current();
    int matched = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(matched = SmartListMatchCounter::countMatches(items, criteria, mode, now, calendar));
    state.counters["matched"] = matched;
}

const QList<SmartCriterion> worstCase{{CriterionField::content, CriterionOp::matchesRegex, QStringLiteral("\\d{3}$")},
                                      {CriterionField::content, CriterionOp::contains, QStringLiteral("lazy dog")},
                                      {CriterionField::app, CriterionOp::isNot, QStringLiteral("Terminal")},
                                      {CriterionField::date, CriterionOp::within, QStringLiteral("last30")},
                                      {CriterionField::length, CriterionOp::greaterThan, QStringLiteral("50")}};

} // namespace

BENCHMARK_CAPTURE(count, typeIsText, {{CriterionField::type, CriterionOp::is_, "text"}}, SmartMatchMode::all)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(count, contentContains, {{CriterionField::content, CriterionOp::contains, "budget"}},
                  SmartMatchMode::all)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(count, contentRegex, {{CriterionField::content, CriterionOp::matchesRegex, "INV-\\d+|\\d{3}$"}},
                  SmartMatchMode::all)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(count, tagIs, {{CriterionField::tag, CriterionOp::is_, "work"}}, SmartMatchMode::all)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(count, dateWithin, {{CriterionField::date, CriterionOp::within, "last7"}}, SmartMatchMode::all)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(count, fiveAll, worstCase, SmartMatchMode::all)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(count, fiveAny, worstCase, SmartMatchMode::any)->Unit(benchmark::kMillisecond);
