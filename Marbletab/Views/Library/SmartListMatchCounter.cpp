/*
 * Counts matching history items without blocking the event loop. recount replaces the current Run
 * and calls step, which brings the snapshot up to date in short slices, with the timer calling it
 * again between them; startCount then splits the rows into tasks, and finish stores and announces
 * the sum. running_ is the shared state: it is null when idle, and its watcher is null until the
 * tasks have started.
 */
#include "Marbletab/Views/Library/SmartListMatchCounter.h"

#include "Marbletab/Models/SmartListMatcher.h"
#include "Marbletab/Services/ClipboardManager.h"
#include "Marbletab/Views/Library/HistorySnapshot.h"

#include <QDeadlineTimer>
#include <QFutureWatcher>
#include <QTimer>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <atomic>

namespace {

using Rows = HistorySnapshot::Rows;
using Range = std::pair<size_t, size_t>;

// Items per task of the thread pool: enough to outweigh handing the task over.
constexpr size_t kChunkSize = 4096;

// Tests the half-open range and looks at the flag once per 1024 items: for 4096 to 8192 that is at
// 4096, 5120, 6144 and 7168. The 0 returned on cancelling is no real count, which is fine because
// an abandoned result is not read.
int countRange(const Rows& rows, Range range, const SmartListMatcher& matcher, const std::atomic_bool& cancelled)
{
    int matched = 0;
    for (size_t i = range.first; i < range.second; ++i) {
        if ((i & 0x3ff) == 0 && cancelled.load(std::memory_order_relaxed))
            return 0;
        if (matcher.matches(rows[i]))
            ++matched;
    }
    return matched;
}

} // namespace

// One count: the conditions as they were at the edit, and, once the snapshot is up to date, the
// tasks testing it.
struct SmartListMatchCounter::Run {
    QList<SmartCriterion> criteria;
    SmartMatchMode mode;
    // Taken once per count, so that all tasks judge relative dates against the same moment.
    QDateTime now;
    Calendar calendar;
    // Set when a newer edit replaces the count: its tasks stop early.
    std::shared_ptr<std::atomic_bool> cancelled = std::make_shared<std::atomic_bool>(false);
    std::shared_ptr<const SmartListMatcher> matcher = nullptr;
    // Null while the snapshot is still being copied; step takes a set watcher to mean that the
    // tasks are under way.
    QFutureWatcher<int>* watcher = nullptr;
};

SmartListMatchCounter::Dependencies SmartListMatchCounter::Dependencies::live()
{
    Dependencies d;
    d.items = []() -> const ItemList& { return ClipboardManager::shared().items(); };
    d.now = [] { return QDateTime::currentDateTimeUtc(); };
    return d;
}

SmartListMatchCounter::SmartListMatchCounter(Dependencies dependencies, QObject* parent)
    : QObject(parent)
    , d_(std::move(dependencies))
    , snapshot_(std::make_unique<HistorySnapshot>())
    , timer_(new QTimer(this))
{
    // A single shot with no delay runs the next slice once the event loop has had its turn.
    timer_->setSingleShot(true);
    timer_->setInterval(0);
    connect(timer_, &QTimer::timeout, this, &SmartListMatchCounter::step);
}

SmartListMatchCounter::~SmartListMatchCounter()
{
    abandon();
}

// The flag stops tasks already running, and cancelling the future keeps waiting ones from
// starting. Disconnecting comes first, or a late finished signal could end the run that replaces
// this one. The timer may stay pending, as step checks running_ itself.
void SmartListMatchCounter::abandon()
{
    if (!running_)
        return;
    running_->cancelled->store(true);
    if (running_->watcher) {
        running_->watcher->disconnect(this);
        running_->watcher->future().cancel();
        running_->watcher->deleteLater();
    }
    running_.reset();
}

void SmartListMatchCounter::recount(const QList<SmartCriterion>& criteria, SmartMatchMode mode)
{
    abandon();
    running_ = std::make_unique<Run>(Run{criteria, mode, d_.now(), Calendar::current()});
    // An update in progress goes on: restarting it on every keystroke could keep it from ending.
    if (!snapshot_->isUpdating())
        snapshot_->beginUpdate(d_.items());
    step();
}

void SmartListMatchCounter::step()
{
    // A timer left over from an earlier run may fire when nothing is running or the tasks have
    // already started; a second start would replace the watcher.
    if (!running_ || running_->watcher)
        return;
    if (!snapshot_->update(QDeadlineTimer(kSliceMilliseconds))) {
        timer_->start();
        return;
    }
    startCount();
}

void SmartListMatchCounter::startCount()
{
    Run& run = *running_;
    const std::shared_ptr<const Rows> rows = snapshot_->rows();
    QList<Range> ranges;
    // With 10000 rows the ranges are 0 to 4096, 4096 to 8192 and 8192 to 10000.
    for (size_t begin = 0; begin < rows->size(); begin += kChunkSize)
        ranges.append({begin, std::min(begin + kChunkSize, rows->size())});
    if (ranges.isEmpty()) {
        // An empty history needs no tasks. finish destroys the Run, so run must not be used after
        // it.
        finish(0);
        return;
    }
    // Prepared once here; each task tests with its own copy of the compiled patterns.
    auto matcher = std::make_shared<const SmartListMatcher>(run.criteria, run.mode, run.now, run.calendar);
    run.matcher = matcher;
    run.watcher = new QFutureWatcher<int>(this);
    // Connected before setFuture so that a count that ends at once is still noticed.
    connect(run.watcher, &QFutureWatcherBase::finished, this,
            [this] { finish(running_->watcher->result(), running_->matcher->patternsThatGaveUp()); });
    // The tasks share ownership of the rows, the matcher and the flag and do not touch this
    // object, so they may outlive it.
    run.watcher->setFuture(QtConcurrent::mappedReduced<int>(
        ranges,
        [rows, matcher, cancelled = run.cancelled](const Range& range) {
            return countRange(*rows, range, matcher->withOwnPatterns(), *cancelled);
        },
        [](int& total, int part) { total += part; }, QtConcurrent::UnorderedReduce));
}

// The patterns come by value because the reset below may destroy the matcher they were read from.
// The run is cleared before the signal, so a slot sees isCounting() as false and may call recount.
void SmartListMatchCounter::finish(int count, QStringList patternsThatGaveUp)
{
    if (running_->watcher)
        running_->watcher->deleteLater();
    running_.reset();
    count_ = count;
    patternsThatGaveUp_ = std::move(patternsThatGaveUp);
    Q_EMIT counted(count);
}

// Copies the items into rows as the snapshot holds them and tests them as one range, with a flag
// that is not raised.
int SmartListMatchCounter::countMatches(const ItemList& items, const QList<SmartCriterion>& criteria,
                                        SmartMatchMode mode, const QDateTime& now, const Calendar& calendar)
{
    Rows rows;
    rows.reserve(items.size());
    for (const auto& item : items)
        rows.emplace_back(*item);
    const std::atomic_bool never(false);
    return countRange(rows, {0, rows.size()}, SmartListMatcher(criteria, mode, now, calendar), never);
}
