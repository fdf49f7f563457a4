// The overlay over a history of 100 000 items, with the application shell launched as `tovan`
// launches it, driven with XTest over another process's focused text field:
// - from the global hot key to the first rows painted (and, as a counter, to the window exposed);
//   each repetition is one press, Escape closes the overlay in between and gives the keyboard back
//   to the field;
// - the same with a copy made by another program (xclip) between the presses, the common case:
//   the overlay then opens on a history that changed;
// - from a key typed into the search field to its result painted (the typed text, and the list's
//   rows when they were replaced); each repetition is one key of a query typed letter by letter,
//   started again when it is complete.
#include "Marbletab/App/AppDelegate.h"
#include "Marbletab/App/MarbletabApp.h"
#include "Marbletab/Models/ClipboardItem.h"
#include "Marbletab/OverlayWindow/OverlayPanel.h"
#include "Marbletab/OverlayWindow/OverlayWindowController.h"
#include "Marbletab/Persistence/ModelContainerProvider.h"
#include "Marbletab/Services/ClipboardManager.h"
#include "Marbletab/Views/Overlay/ContentView.h"
#include "Marbletab/Views/Overlay/OverlayListView.h"
#include "Platform/Workspace.h"
#include "X11TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#undef Expose // an X event type; QEvent::Expose is meant below

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>

namespace {

using x11test::waitUntil;

// Runs the event loop until `condition` holds, woken by each event as the application's own loop
// is. For the timed waits: a polling wait that sleeps between rounds adds its sleep to a figure
// whenever the key, the accessibility bus's answer or the paint arrives during a sleep.
bool runUntil(const std::function<bool()>& condition, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    QTimer deadline;
    deadline.start(timeoutMs);
    while (!condition()) {
        if (timer.elapsed() >= timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

constexpr int kHistorySize = 100'000;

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
    // No welcome window, no accessibility prompt or cleanup offer over the overlay, no sweep of
    // a kept history.
    d.hasHistory = [] { return std::optional<bool>(true); };
    d.promptForAccessibility = [] {};
    d.migrateHistoryCleanup = [] {};
    d.startCleanupTriggers = [] {};
    auto* delegate = new AppDelegate(std::move(d));
    delegate->applicationDidFinishLaunching();
    return *delegate;
}

// Records when a window becomes exposed.
class ExposeClock : public QObject {
public:
    explicit ExposeClock(QWindow* window) : window_(window) { window->installEventFilter(this); }
    void arm(const QElapsedTimer& started)
    {
        started_ = &started;
        exposedAfter_ = -1;
    }
    qint64 exposedAfterNs() const { return exposedAfter_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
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

// Records when the overlay shows its rows since it was armed, their paint included: each paint
// event is run from here and timed when it returns. After the hot key: the list's first paint.
// After a keystroke: the search field's paint of the typed text, and when the list's rows were
// replaced meanwhile, also the list's paint after that (both happen in one repaint of the window);
// a search that lists the same rows keeps them and needs no paint of the list.
class RowPaintClock : public QObject {
public:
    RowPaintClock(OverlayListView* list, QLineEdit* field)
        : list_(list), field_(field)
    {
        list->viewport()->installEventFilter(this);
        field->installEventFilter(this);
        connect(list->model(), &QAbstractItemModel::modelReset, this, [this] { rowsReplaced_ = true; });
    }
    void armForShow(const QElapsedTimer& started) { arm(started, std::nullopt); }
    void armForKeystroke(const QElapsedTimer& started, const QString& text) { arm(started, text); }
    qint64 paintedAfterNs() const
    {
        if (!typed_)
            return listPainted_;
        if (fieldPainted_ < 0 || (rowsReplaced_ && listPainted_ < 0))
            return -1;
        return rowsReplaced_ ? std::max(fieldPainted_, listPainted_) : fieldPainted_;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Paint || painting_ || !started_)
            return false;
        qint64* mark = nullptr;
        if (watched == list_->viewport() && listPainted_ < 0 && rowsReplaced_ && list_->model()->rowCount() > 0)
            mark = &listPainted_;
        else if (watched == field_ && fieldPainted_ < 0 && typed_ && field_->text() == *typed_)
            mark = &fieldPainted_;
        if (!mark)
            return false;
        painting_ = true;
        QCoreApplication::sendEvent(watched, event);
        painting_ = false;
        *mark = started_->nsecsElapsed();
        return true;
    }

private:
    void arm(const QElapsedTimer& started, std::optional<QString> typed)
    {
        started_ = &started;
        typed_ = std::move(typed);
        listPainted_ = -1;
        fieldPainted_ = -1;
        rowsReplaced_ = !typed_;
    }

    OverlayListView* list_;
    QLineEdit* field_;
    const QElapsedTimer* started_ = nullptr;
    std::optional<QString> typed_;
    qint64 listPainted_ = -1;
    qint64 fieldPainted_ = -1;
    bool rowsReplaced_ = false;
    bool painting_ = false;
};

Display* display = nullptr;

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

ContentView* content()
{
    return overlay->rootView() ? overlay->rootView()->findChild<ContentView*>() : nullptr;
}

ExposeClock& exposeClock()
{
    OverlayPanel& panel = *overlay->overlayPanel();
    panel.winId();
    static ExposeClock clock(panel.windowHandle());
    return clock;
}

RowPaintClock& rowPaintClock()
{
    static RowPaintClock clock(content()->listView(), content()->searchField());
    return clock;
}

// Presses the hot key and waits for the first rows; the time it took, in ns, or −1.
qint64 openOverlay(qint64* exposedAfterNs = nullptr)
{
    QElapsedTimer started;
    started.start();
    exposeClock().arm(started);
    // Reopened on an unchanged list, the overlay keeps its rows: any paint of them counts.
    rowPaintClock().armForShow(started);
    hotKey(true);
    const bool painted = runUntil([] { return rowPaintClock().paintedAfterNs() >= 0; }, 5000);
    hotKey(false);
    if (exposedAfterNs)
        *exposedAfterNs = exposeClock().exposedAfterNs();
    OverlayPanel& panel = *overlay->overlayPanel();
    waitUntil([&] { return panel.isActiveWindow(); }, 2000);
    return painted ? rowPaintClock().paintedAfterNs() : -1;
}

bool closeOverlay()
{
    OverlayPanel& panel = *overlay->overlayPanel();
    keys({XK_Escape}, true);
    keys({XK_Escape}, false);
    return waitUntil([&] { return !panel.isVisible() && targetIsFrontmost(); }, 5000);
}

void hotKeyToFirstPaintedRows(benchmark::State& state)
{
    std::vector<double> exposed;
    for (auto _ : state) {
        qint64 exposedAfter = -1;
        const qint64 painted = openOverlay(&exposedAfter);
        if (painted < 0) {
            state.SkipWithError("the overlay did not paint its rows");
            break;
        }
        state.SetIterationTime(double(painted) / 1e9);
        exposed.push_back(double(exposedAfter) / 1e6);
        if (!closeOverlay()) {
            state.SkipWithError("Escape did not give the keyboard back");
            break;
        }
    }
    if (!exposed.empty())
        state.counters["exposed_ms"] = exposed.back();
    state.counters["history"] = double(ClipboardManager::shared().items().size());
}

// Another program copies a new text; true once it is the newest history item.
bool copyElsewhere(int serial)
{
    const QString text = QStringLiteral("copied between presses %1").arg(serial);
    QProcess xclip;
    xclip.start(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-i")});
    if (!xclip.waitForStarted(5000))
        return false;
    xclip.write(text.toUtf8());
    xclip.closeWriteChannel();
    xclip.waitForFinished(5000); // xclip serves the clipboard from a child of its own
    return runUntil(
        [&] {
            const auto& items = ClipboardManager::shared().items();
            return !items.empty() && items.front()->content() == text;
        },
        10000);
}

void hotKeyAfterACopyToFirstPaintedRows(benchmark::State& state)
{
    static int serial = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const bool copied = copyElsewhere(++serial);
        state.ResumeTiming();
        if (!copied) {
            state.SkipWithError("the copy between presses was not captured");
            break;
        }
        const qint64 painted = openOverlay();
        if (painted < 0) {
            state.SkipWithError("the overlay did not paint its rows");
            break;
        }
        state.SetIterationTime(double(painted) / 1e9);
        if (!closeOverlay()) {
            state.SkipWithError("Escape did not give the keyboard back");
            break;
        }
    }
    state.counters["history"] = double(ClipboardManager::shared().items().size());
}

void searchKeystrokeToRepaintedRows(benchmark::State& state)
{
    static const QString query = QStringLiteral("entry 4");
    // The overlay stays open from one repetition to the next.
    if (!overlay->overlayPanel()->isVisible() && openOverlay() < 0) {
        state.SkipWithError("the overlay did not open");
        return;
    }
    QLineEdit& field = *content()->searchField();
    if (!field.hasFocus()) {
        state.SkipWithError("the search field has no focus");
        return;
    }
    for (auto _ : state) {
        if (field.text().size() >= query.size()) {
            // Start the query again, untimed.
            QElapsedTimer cleared;
            cleared.start();
            rowPaintClock().armForKeystroke(cleared, QString());
            field.selectAll();
            keys({XK_BackSpace}, true);
            keys({XK_BackSpace}, false);
            runUntil([] { return rowPaintClock().paintedAfterNs() >= 0; }, 5000);
        }
        const QChar next = query.at(field.text().size());
        const KeySym key = next == u' ' ? XK_space : XStringToKeysym(QString(next).toLatin1().constData());
        QElapsedTimer started;
        started.start();
        rowPaintClock().armForKeystroke(started, field.text() + next);
        keys({key}, true);
        const bool painted = runUntil([] { return rowPaintClock().paintedAfterNs() >= 0; }, 5000);
        keys({key}, false);
        if (!painted) {
            state.SkipWithError("the keystroke's rows were not painted");
            break;
        }
        state.SetIterationTime(double(rowPaintClock().paintedAfterNs()) / 1e9);
    }
    state.counters["rows"] = double(content()->listView()->model()->rowCount());
}

double p95(const std::vector<double>& values)
{
    std::vector<double> sorted = values;
    std::sort(sorted.begin(), sorted.end());
    return sorted[std::min(sorted.size() - 1, std::size_t(0.95 * double(sorted.size())))];
}

} // namespace

BENCHMARK(hotKeyToFirstPaintedRows)
    ->Iterations(1)
    ->Repetitions(50)
    ->UseManualTime()
    ->ComputeStatistics("p95", p95)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(hotKeyAfterACopyToFirstPaintedRows)
    ->Iterations(1)
    ->Repetitions(30)
    ->UseManualTime()
    ->ComputeStatistics("p95", p95)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(searchKeystrokeToRepaintedRows)
    ->Iterations(1)
    ->Repetitions(70)
    ->UseManualTime()
    ->ComputeStatistics("p95", p95)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // A private history and settings, never the user's. Making the history takes minutes: with
    // $TOVAN_BENCH_CORPUS set it is made once and kept there for later runs.
    QTemporaryDir home;
    for (const char* variable : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"})
        qputenv(variable, QFile::encodeName(home.filePath(QString::fromLatin1(variable))));
    const QString corpus = qEnvironmentVariable("TOVAN_BENCH_CORPUS");
    const QString dataHome = corpus.isEmpty() ? QString() : QDir(corpus).filePath(QStringLiteral("overlay-window"));
    if (!dataHome.isEmpty())
        qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome));
    const QString seededMark = QDir(dataHome).filePath(QStringLiteral("seeded"));
    MarbletabApp::configureAllocator();
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("com.marbletab.app.*=false"));
    display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "overlay_window_bench: no X display\n");
        return 1;
    }

    x11test::setAccessibilityEnabled(true);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    const std::unique_ptr<x11test::Helper> target = x11test::startTarget(QStringLiteral("BenchTarget"), environment);
    targetPid = target->pid();
    if (target->waitForLine(QStringLiteral("ready")).isEmpty() || !waitUntil(targetIsFrontmost, 10000)) {
        std::fprintf(stderr, "overlay_window_bench: needs a desktop session (see CMakeLists.txt)\n");
        return 1;
    }

    if (dataHome.isEmpty() || !QFile::exists(seededMark)) {
        seedHistory();
        if (!dataHome.isEmpty())
            QFile(seededMark).open(QIODevice::WriteOnly);
    }
    AppDelegate& shell = launch();
    overlay = dynamic_cast<OverlayWindowController*>(&shell.overlay());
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
