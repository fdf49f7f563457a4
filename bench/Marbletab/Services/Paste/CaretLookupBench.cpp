// Showing the overlay waits for the caret at most the hot-key budget: the search runs on a worker,
// so an application that stops answering on the accessibility bus costs the main thread no more
// than the budget, and nothing once it is skipped.
#include "Marbletab/Services/CaretLocator.h"
#include "Platform/Accessibility.h"
#include "Platform/Workspace.h"
#include "X11TestSupport.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QProcess>
#include <QThread>

#include <benchmark/benchmark.h>

#include <csignal>
#include <cstdio>

namespace {

using x11test::setAccessibilityEnabled;
using x11test::waitUntil;

void BM_CaretLookup_Responsive(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(CaretLocator::currentAnchorRect());
}

qint64 hungPid = 0;

void BM_CaretLookup_HungApplication(benchmark::State& state)
{
    ::kill(pid_t(hungPid), SIGSTOP);
    for (auto _ : state)
        benchmark::DoNotOptimize(CaretLocator::currentAnchorRect());
    ::kill(pid_t(hungPid), SIGCONT);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("com.marbletab.app.*=false"));
    setAccessibilityEnabled(true);

    QProcess target;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    target.setProcessEnvironment(environment);
    target.start(QStringLiteral(TOVAN_TEST_TARGET), {QStringLiteral("--class"), QStringLiteral("BenchTarget")});
    if (!target.waitForStarted(5000)) {
        std::fprintf(stderr, "paste_bench: the target did not start\n");
        return 1;
    }
    hungPid = target.processId();
    const bool ready = waitUntil(
        [] {
            const auto front = platform::Workspace::shared().frontmostApplication();
            return front && front->pid == hungPid &&
                   !platform::Accessibility::shared().application(hungPid).isNull();
        },
        10000);
    if (!ready) {
        std::fprintf(stderr, "paste_bench: needs a desktop session with an accessibility bus (see CMakeLists.txt)\n");
        target.kill();
        return 1;
    }

    // The first lookup against an application that has just stopped answering.
    ::kill(pid_t(hungPid), SIGSTOP);
    QElapsedTimer timer;
    timer.start();
    const QRectF first = CaretLocator::currentAnchorRect();
    const qint64 firstMs = timer.elapsed();
    ::kill(pid_t(hungPid), SIGCONT);
    std::printf("first caret lookup after the application hung: %lld ms (call timeout %d ms), anchor %gx%g\n",
                static_cast<long long>(firstMs), platform::Accessibility::kCallTimeoutMs, first.width(),
                first.height());
    waitUntil([] { return false; }, 6000); // let the hung application's skip period pass

    benchmark::RegisterBenchmark("BM_CaretLookup_Responsive", BM_CaretLookup_Responsive)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_CaretLookup_HungApplication", BM_CaretLookup_HungApplication)
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    target.kill();
    target.waitForFinished(3000);
    setAccessibilityEnabled(false);
    return 0;
}
