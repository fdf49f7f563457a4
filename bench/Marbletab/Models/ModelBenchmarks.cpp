// Content-type detection and smart-list matching speed.
#include "Marbletab/Models/ClipboardItem.h"
#include "Marbletab/Models/SmartList.h"


#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// Repeats an 83-character sentence until it reaches `length`, then cuts it: prose(100) appends it
// twice, to 166 characters, and keeps the first 100. A zero length gives an empty string.
QString prose(qsizetype length)
{
    static const QString sentence = QStringLiteral(
        "The quick brown fox jumps over the lazy dog while the weather stays mild and calm. ");
    QString text;
    // The loop overshoots by less than one sentence, so this room spares it a reallocation.
    text.reserve(length + sentence.size());
    while (text.size() < length)
        text += sentence;
    text.truncate(length);
    return text;
}

void BM_DetectShortText(benchmark::State& state)
{
    // Built before the loop, so only the detection is timed.
    const QString text = prose(100);
    for (auto _ : state)
        benchmark::DoNotOptimize(ClipboardItem::detectContentType(text));
}
BENCHMARK(BM_DetectShortText)->Unit(benchmark::kMicrosecond);

void BM_DetectShortPhone(benchmark::State& state)
{
    const QString text = QStringLiteral("+1 650-253-0000");
    for (auto _ : state)
        benchmark::DoNotOptimize(ClipboardItem::detectContentType(text));
}
BENCHMARK(BM_DetectShortPhone)->Unit(benchmark::kMicrosecond);

// 1 MB of prose: no marker, no symbols, so every test runs to the end.
void BM_DetectMegabyteProse(benchmark::State& state)
{
    const QString text = prose(1 << 20);
    for (auto _ : state)
        benchmark::DoNotOptimize(ClipboardItem::detectContentType(text));
    // The prose is ASCII, so its character count is also its size in UTF-8 bytes.
    state.SetBytesProcessed(state.iterations() * text.size());
}
BENCHMARK(BM_DetectMegabyteProse)->Unit(benchmark::kMillisecond);

// 1 MB with non-ASCII text and a late symbol density: the grapheme path.
void BM_DetectMegabyteUnicode(benchmark::State& state)
{
    QString text;
    const QString chunk = QStringLiteral("Grüße aus Köln – naïve café ");
    while (text.size() < (1 << 20))
        text += chunk;
    for (auto _ : state)
        benchmark::DoNotOptimize(ClipboardItem::detectContentType(text));
}
BENCHMARK(BM_DetectMegabyteUnicode)->Unit(benchmark::kMillisecond);

// One list of five conditions over 100 000 in-memory items. Mode `all`, the cheap conditions
// first as a user would rarely order them; every item runs every condition that it passes.
void BM_SmartListMatch100k(benchmark::State& state)
{
    const bool anyMode = state.range(0) == 1;
    std::vector<std::shared_ptr<ClipboardItem>> items;
    items.reserve(100000);
    // One reading of the clock for the whole set keeps the items exactly a minute apart; the last
    // one is about 69 days old.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (int i = 0; i < 100000; ++i) {
        // The number at the end makes each content distinct and decides the regex condition: from
        // item 100 on there are three final digits. The prose part has 40 to 239 characters and
        // "lazy dog" ends at the 43rd, so where i % 200 is 0 to 2 the text lacks it.
        auto item = std::make_shared<ClipboardItem>(
            QUuid::createUuid(), prose(40 + i % 200) + QString::number(i), i % 7 == 0 ? ContentType::code : ContentType::text,
            now.addSecs(-qint64(i) * 60));
        item->setSourceApp(i % 3 == 0 ? QStringLiteral("Editor") : QStringLiteral("Browser"));
        item->setTags(i % 5 == 0 ? QStringList{QStringLiteral("work"), QStringLiteral("later")} : QStringList{});
        item->setIsPinned(i % 11 == 0);
        items.push_back(std::move(item));
    }
    // The items come from Editor or Browser only, so the app condition rules none out: under `all`
    // the later conditions decide, under `any` it already admits each item.
    SmartList list(QStringLiteral("Bench"),
                   {{CriterionField::app, CriterionOp::isNot, QStringLiteral("Terminal")},
                    {CriterionField::date, CriterionOp::within, QStringLiteral("last30")},
                    {CriterionField::content, CriterionOp::contains, QStringLiteral("lazy dog")},
                    {CriterionField::length, CriterionOp::greaterThan, QStringLiteral("50")},
                    {CriterionField::content, CriterionOp::matchesRegex, QStringLiteral("\\d{3}$")}},
                   anyMode ? SmartMatchMode::any : SmartMatchMode::all);
    for (auto _ : state) {
        int matched = 0;
        for (const auto& item : items)
            matched += list.matches(*item, std::nullopt) ? 1 : 0;
        benchmark::DoNotOptimize(matched);
        state.counters["matched"] = matched;
    }
}
// Argument 0 runs mode `all`, argument 1 mode `any`.
BENCHMARK(BM_SmartListMatch100k)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
