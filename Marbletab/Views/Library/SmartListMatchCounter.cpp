#include "Marbletab/Views/Library/SmartListMatchCounter.h"

#include "Marbletab/Services/ClipboardManager.h"

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>

namespace {

// How much one test of the condition costs: fields read from the item's row first, then texts,
// then patterns.
int cost(const SmartCriterion& criterion)
{
    if (criterion.field != CriterionField::content)
        return criterion.field == CriterionField::tag ? 1 : 0;
    return criterion.op == CriterionOp::matchesRegex ? 3 : 2;
}

std::unique_ptr<SmartList> transientList(QList<SmartCriterion> criteria, SmartMatchMode mode)
{
    // All and any give the same answer in any order, so the cheap tests go first and decide most
    // items before a text is read.
    std::stable_sort(criteria.begin(), criteria.end(),
                     [](const SmartCriterion& a, const SmartCriterion& b) { return cost(a) < cost(b); });
    // Never inserted into a store.
    return std::make_unique<SmartList>(QString(), criteria, mode);
}

} // namespace

// One count over a copy of the list as it was when the count began: items captured meanwhile
// are counted by the next one.
struct SmartListMatchCounter::Run {
    ItemList items;
    std::unique_ptr<SmartList> list;
    QDateTime now;
    Calendar calendar;
    size_t next = 0;
    int matched = 0;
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
    , timer_(new QTimer(this))
{
    timer_->setSingleShot(true);
    timer_->setInterval(0);
    connect(timer_, &QTimer::timeout, this, &SmartListMatchCounter::step);
}

SmartListMatchCounter::~SmartListMatchCounter() = default;

void SmartListMatchCounter::recount(const QList<SmartCriterion>& criteria, SmartMatchMode mode)
{
    auto run = std::make_unique<Run>();
    run->items = d_.items();
    run->list = transientList(criteria, mode);
    run->now = d_.now();
    run->calendar = Calendar::current();
    running_ = std::move(run);
    timer_->start();
}

void SmartListMatchCounter::step()
{
    if (!running_)
        return;
    Run& run = *running_;
    QElapsedTimer slice;
    slice.start();
    while (run.next < run.items.size()) {
        if (run.list->matches(*run.items[run.next], std::nullopt, run.now, run.calendar))
            ++run.matched;
        ++run.next;
        // The clock is read every 256 items: reading it costs more than most conditions.
        if ((run.next & 0xff) == 0 && slice.elapsed() >= kSliceMilliseconds) {
            timer_->start();
            return;
        }
    }
    count_ = run.matched;
    running_.reset();
    Q_EMIT counted(*count_);
}

int SmartListMatchCounter::countMatches(const ItemList& items, const QList<SmartCriterion>& criteria,
                                        SmartMatchMode mode, const QDateTime& now, const Calendar& calendar)
{
    const std::unique_ptr<SmartList> list = transientList(criteria, mode);
    int matched = 0;
    for (const auto& item : items) {
        if (list->matches(*item, std::nullopt, now, calendar))
            ++matched;
    }
    return matched;
}
