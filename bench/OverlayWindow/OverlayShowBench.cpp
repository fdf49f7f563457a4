// From the global hot key to the overlay on screen: the key pressed with XTest over another
// process's focused text field, timed until the overlay's window is exposed, with the application
// shell launched as `tovan` launches it over a history of 100 000 items. Each repetition is one
// press; Escape closes the overlay in between and gives the keyboard back to the field.
#include "Marbletab/AppDelegate.h"
#include "Marbletab/Models/ClipboardItem.h"
#include "Marbletab/OverlayWindowController.h"
#include "Marbletab/Persistence/ModelContainerProvider.h"
#include "Marbletab/Services/ClipboardManager.h"
#include "Marbletab/Views/OverlayPanel.h"
#include "Platform/Workspace.h"
#include "X11TestSupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QWindow>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#undef Expose // an X event type; QEvent::Expose is meant below

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>

namespace {

using x11test::waitUntil;

constexpr int kHistorySize = 100'000;

// Must run before launch(), so that the shell finds the items in the shared store. Entry i is i
// seconds old, and saving every 5000 inserts keeps the pending changes small; the last save picks
// up a remainder if kHistorySize stops being a multiple of 5000.
void seedHistory()
{
    auto& context = ModelContainerProvider::shared().mainContext();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (int i = 0; i < kHistorySize; ++i) {
        context.insert(std::make_shared<ClipboardItem>(
            QUuid::createUuid(), QStringLiteral("history entry %1 with a few words in it").arg(i), ContentType::text,
            now.addSecs(-i)));
        if (i % 5000 == 4999)
            context.save();
    }
    context.save();
}

AppDelegate& launch()
{
    AppDelegate::Dependencies d = AppDelegate::Dependencies::live();
    // No welcome window, no accessibility prompt over the overlay.
    d.hasHistory = [] { return std::optional<bool>(true); };
    d.promptForAccessibility = [] {};
    // Never deleted, so the returned reference and the overlay pointer taken from it stay valid
    // until the process ends.
    auto* delegate = new AppDelegate(std::move(d));
    delegate->applicationDidFinishLaunching();
    return *delegate;
}

// Records when a window becomes exposed.
class ExposeClock : public QObject {
public:
    explicit ExposeClock(QWindow* window) : window_(window) { window->installEventFilter(this); }
    // Keeps only a pointer, so the timer must live until the exposure has been recorded. The -1
    // means not yet exposed.
    void arm(const QElapsedTimer& started)
    {
        started_ = &started;
        exposedAfter_ = -1;
    }
    qint64 exposedAfterNs() const { return exposedAfter_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Qt also sends Expose when a window stops being exposed, hence the isExposed() test.
        // Later exposures leave the first time as it is until the next arm().
        if (watched == window_ && event->type() == QEvent::Expose && window_->isExposed() && started_ &&
            exposedAfter_ < 0)
            exposedAfter_ = started_->nsecsElapsed();
        return false;
    }

private:
    QWindow* window_;
    const QElapsedTimer* started_ = nullptr;
    qint64 exposedAfter_ = -1;
};

Display* display = nullptr;

// Presses or releases the keys in the order given. Without the flush the events could sit in
// Xlib's buffer while the caller waits for their effect.
void keys(std::initializer_list<KeySym> chord, bool down)
{
    for (KeySym key : chord)
        XTestFakeKeyEvent(display, XKeysymToKeycode(display, key), down ? True : False, CurrentTime);
    XFlush(display);
}

void hotKey(bool down)
{
    keys({XK_Super_L, XK_Shift_L, XK_v}, down);
}

OverlayWindowController* overlay = nullptr;
qint64 targetPid = 0;

bool targetIsFrontmost()
{
    const auto front = platform::Workspace::shared().frontmostApplication();
    return front && front->pid == targetPid;
}

void hotKeyToOverlayExposed(benchmark::State& state)
{
    OverlayPanel& panel = *overlay->overlayPanel();
    // Asking for the window id forces the native window to exist; before that windowHandle() may
    // be null. The clock is static because this function runs once per repetition and one event
    // filter must serve them all.
    panel.winId();
    static ExposeClock clock(panel.windowHandle());
    for (auto _ : state) {
        QElapsedTimer started;
        started.start();
        // Armed before the press, so that an exposure cannot slip by unrecorded.
        clock.arm(started);
        hotKey(true);
        if (!waitUntil([] { return clock.exposedAfterNs() >= 0; }, 5000)) {
            // Released on failure too, or Super and Shift would stay held down for the whole
            // desktop session.
            hotKey(false);
            state.SkipWithError("the overlay did not show");
            break;
        }
        // Takes the time noted in the event filter, so the delay until waitUntil notices it does
        // not count.
        state.SetIterationTime(double(clock.exposedAfterNs()) / 1e9);
        hotKey(false);
        state.PauseTiming();
        // Escape goes to whichever window has the keyboard, so it is sent after the panel has had
        // a chance to become active; the check below decides whether the round succeeded.
        waitUntil([&] { return panel.isActiveWindow(); }, 2000);
        keys({XK_Escape}, true);
        keys({XK_Escape}, false);
        if (!waitUntil([&] { return !panel.isVisible() && targetIsFrontmost(); }, 5000)) {
            state.SkipWithError("Escape did not give the keyboard back");
            break;
        }
        state.ResumeTiming();
    }
    state.counters["history"] = double(ClipboardManager::shared().items().size());
}

// For 50 values the index is 0.95 × 50 = 47.5, cut to 47: the 48th smallest. Needs at least one
// value.
double p95(const std::vector<double>& values)
{
    std::vector<double> sorted = values;
    std::sort(sorted.begin(), sorted.end());
    return sorted[std::min(sorted.size() - 1, std::size_t(0.95 * double(sorted.size())))];
}

} // namespace

// With one iteration per repetition, each of the 50 values given to p95 is a single press; more
// iterations would be averaged first and hide slow ones.
BENCHMARK(hotKeyToOverlayExposed)
    ->Iterations(1)
    ->Repetitions(50)
    ->UseManualTime()
    ->ComputeStatistics("p95", p95)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // A private history and settings, never the user's.
    QTemporaryDir home;
    // Set before the application, the store and the target process exist, since each may read its
    // folders early on.
    for (const char* variable : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"})
        qputenv(variable, QFile::encodeName(home.filePath(QString::fromLatin1(variable))));
    qputenv("TOVAN_TEST_RUN", "1");
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("com.marbletab.app.*=false"));
    // A connection separate from Qt's own, used for the fake key events.
    display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "overlay_window_bench: no X display\n");
        return 1;
    }

    x11test::setAccessibilityEnabled(true);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Makes Qt in the target process turn on its accessibility support; this process's own
    // environment is left alone.
    environment.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    const std::unique_ptr<x11test::Helper> target = x11test::startTarget(QStringLiteral("BenchTarget"), environment);
    targetPid = target->pid();
    // The target must hold the focus before the shell starts, because every round ends by checking
    // that it is frontmost again.
    if (target->waitForLine(QStringLiteral("ready")).isEmpty() || !waitUntil(targetIsFrontmost, 10000)) {
        std::fprintf(stderr, "overlay_window_bench: needs a desktop session (see CMakeLists.txt)\n");
        return 1;
    }

    seedHistory();
    AppDelegate& shell = launch();
    overlay = dynamic_cast<OverlayWindowController*>(&shell.overlay());
    // Waits for the entire history, so that loading it does not overlap with the timed presses.
    if (!overlay || !overlay->overlayPanel() ||
        !waitUntil([] { return ClipboardManager::shared().items().size() >= std::size_t(kHistorySize); }, 60000)) {
        std::fprintf(stderr, "overlay_window_bench: the shell did not launch with its history\n");
        return 1;
    }

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    x11test::setAccessibilityEnabled(false);
    XCloseDisplay(display);
    return 0;
}
