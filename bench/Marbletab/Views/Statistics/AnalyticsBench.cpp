// The statistics over a year of use (365 recorded days, 24 hours, every type, 40 applications):
// counting one more text capture, which encodes and stores the whole record, and opening the
// statistics page, shown and painted once.
#include "Marbletab/Models/ClipboardItem.h"
#include "Marbletab/Services/Statistics/AnalyticsManager.h"
#include "Marbletab/Views/Statistics/AnalyticsView.h"
#include "Platform/UserDefaults.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// The manager is handed the address of defaults and a clock that captures this, so it is declared
// last (built last, destroyed first) and the struct must stay where it was built.
struct YearOfUse {
    QTemporaryDir dir;
    platform::UserDefaults defaults{dir.filePath(QStringLiteral("settings.json"))};
    QDateTime now = QDateTime::currentDateTime();
    std::unique_ptr<AnalyticsManager> manager = std::make_unique<AnalyticsManager>(AnalyticsManager::Dependencies{
        .settings = &defaults,
        .now = [this] { return now; },
        .timeZone = [] { return QTimeZone::systemTimeZone(); },
        .firstDayOfWeek = [] { return Qt::Monday; },
    });

    YearOfUse()
    {
        int n = 0;
        // Oldest day first: 365 × 6 = 2190 captures, with n from 0 to 2189. The sixth of a day
        // lies 5 × 3700 = 18 500 s before the first, so early in the morning some carry the
        // previous date.
        for (int back = 364; back >= 0; --back)
            for (int i = 0; i < 6; ++i)
                manager->recordClipboard(*item(now.addDays(-back).addSecs(-i * 3700), n++));
    }

    // The number n decides text, type and application: n = 47 gives Application 7, and types
    // repeat cyclically.
    static std::shared_ptr<ClipboardItem> item(const QDateTime& at, int n)
    {
        auto made = std::make_shared<ClipboardItem>(
            QUuid::createUuid(), QStringLiteral("copied text number %1 with some words").arg(n),
            allContentTypes[size_t(n) % allContentTypes.size()], at);
        made->setSourceApp(QStringLiteral("Application %1").arg(n % 40));
        return made;
    }
};

void recordClipboard(benchmark::State& state)
{
    YearOfUse year;
    // Built once outside the loop, at the fixed year.now, so creating the item is not timed.
    const auto capture = YearOfUse::item(year.now, 7);
    for (auto _ : state)
        year.manager->recordClipboard(*capture);
    state.counters["days"] = double(year.manager->statistics().dailyHistory.size());
}

void openWindow(benchmark::State& state)
{
    YearOfUse year;
    for (auto _ : state) {
        // The view dies at the end of each pass, so its destruction is timed too; render() paints
        // synchronously, without the event loop.
        AnalyticsView view(*year.manager);
        view.resize(700, 600);
        view.show();
        QImage painted(view.size(), QImage::Format_ARGB32_Premultiplied);
        view.render(&painted);
        benchmark::DoNotOptimize(painted.bits());
    }
}

} // namespace

BENCHMARK(recordClipboard)->Unit(benchmark::kMicrosecond);
BENCHMARK(openWindow)->Unit(benchmark::kMillisecond);
