/*
 * Decides on the thread pool which items belong to smart lists with a content pattern. During a
 * pass member() answers from HistoryFacts or notes the open question in `needed_`; endPass() then
 * keeps a running test that already covers those questions, or replaces it through start(). The
 * tasks read only copied items, and settle() writes their answers back into HistoryFacts before
 * the caller's callback runs, so that a new pass finds them there. At most one run is current at a
 * time.
 */
#include "Marbletab/ViewModels/SmartListMatches.h"

#include "Marbletab/Models/ItemSnapshot.h"
#include "Marbletab/Models/SmartListMatcher.h"

#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <atomic>
#include <utility>

namespace {

// Items per task of the thread pool: a pattern that gives up takes some microseconds per item, so
// a task lasts a millisecond or two and a cancelled test ends soon.
constexpr size_t kChunkSize = 256;

} // namespace

// What one test reads off the main thread: the items copied out, and each list's conditions with
// the items it tests (positions in `items`).
struct SmartListMatchesWork {
    struct List {
        int slot;
        SmartListMatcher matcher;
        std::vector<quint32> items;
    };
    struct Chunk {
        size_t list;
        size_t begin;
        size_t end;
    };
    // The answers of one chunk: held[k] belongs to the list's items[begin + k]. It is shorter than
    // the chunk when the test was cancelled midway.
    struct Part {
        size_t list = 0;
        size_t begin = 0;
        std::vector<bool> held;
    };
    std::vector<ItemSnapshot> items;
    std::vector<List> lists;
};

// The one test under way, with the questions it was started for. The flag and the work are shared
// with the tasks, which may outlive this object after a cancel.
struct SmartListMatches::Run {
    Needs asked;
    std::shared_ptr<std::atomic_bool> cancelled = std::make_shared<std::atomic_bool>(false);
    std::shared_ptr<const SmartListMatchesWork> work;
    QFutureWatcher<SmartListMatchesWork::Part>* watcher = nullptr;
};

SmartListMatches::SmartListMatches(std::function<HistoryFacts&()> facts) : facts_(std::move(facts)) {}

SmartListMatches::~SmartListMatches()
{
    // The finished handler captures `this`, so it has to be disconnected before the object goes.
    cancel();
}

bool SmartListMatches::decidesOffThread(const SmartList& list)
{
    if (list.followsFrontmostApp())
        return false;
    const QList<SmartCriterion> criteria = list.criteria();
    // One content pattern sends the whole list off the thread, its other conditions included.
    return std::any_of(criteria.begin(), criteria.end(),
                       [](const SmartCriterion& criterion) {
                           return criterion.field == CriterionField::content && criterion.op == CriterionOp::matchesRegex;
                       });
}

std::optional<bool> SmartListMatches::member(HistoryFacts& facts, size_t index, int slot, const SmartList& list)
{
    if (const std::optional<bool> known = facts.knownMember(index, slot))
        return known;
    const HistoryFacts::Entry& entry = facts.entries()[index];
    needed_.factsRevision = facts.revision();
    // An item gets one record per pass, however many lists ask about it; `ids`, `items` and the
    // values in `positions` stay in step.
    const auto [position, added] = [&] {
        const auto found = needed_.positions.constFind(entry.id);
        if (found != needed_.positions.constEnd())
            return std::pair{*found, false};
        const size_t next = needed_.ids.size();
        needed_.positions.insert(entry.id, next);
        return std::pair{next, true};
    }();
    if (added) {
        needed_.ids.push_back(entry.id);
        // The revision is kept so that settle() can tell whether the item changed while it was
        // being tested.
        needed_.items.push_back({index, entry.item, entry.item->revision(), 0});
    }
    // One bit per slot, so a slot must lie in 0 to 31: an item open for slots 0 and 3 carries 1 |
    // 8 = 9.
    needed_.items[position].slots |= quint32(1) << slot;
    // The stamp identifies what the slot holds now; covers() and settle() compare it to notice
    // that the slot has passed to something else.
    if (!needed_.lists.count(slot))
        needed_.lists.emplace(slot, ListWanted{list.criteria(), list.matchMode(), facts.slotStamp(slot)});
    return std::nullopt;
}

// Whether the run will answer everything this pass needs. It may have been asked more: slots 1 out
// of an asked 3 are covered, while slots 4 are not, as 4 & ~3 leaves a bit. A changed list stamp,
// item or revision means its answer would be discarded, so it does not count.
bool SmartListMatches::covers(const Run& run) const
{
    for (const auto& [slot, list] : needed_.lists) {
        const auto asked = run.asked.lists.find(slot);
        if (asked == run.asked.lists.end() || asked->second.stamp != list.stamp)
            return false;
    }
    for (size_t i = 0; i < needed_.ids.size(); ++i) {
        const auto found = run.asked.positions.constFind(needed_.ids[i]);
        if (found == run.asked.positions.constEnd())
            return false;
        const Wanted& asked = run.asked.items[*found];
        const Wanted& wanted = needed_.items[i];
        if (asked.item != wanted.item || asked.revision != wanted.revision || (wanted.slots & ~asked.slots) != 0)
            return false;
    }
    return true;
}

void SmartListMatches::endPass(const QDateTime& now, const Calendar& calendar, std::function<void()> arrived)
{
    // Restarting a run that covers the needs would throw away its progress, so only the callback
    // is replaced, and the latest pass is the one told. A run also goes on when this pass had
    // nothing open.
    if (needed_.ids.empty() || (running_ && covers(*running_))) {
        needed_ = {};
        if (running_)
            arrived_ = std::move(arrived);
        return;
    }
    cancel();
    arrived_ = std::move(arrived);
    start(now, calendar);
}

void SmartListMatches::start(const QDateTime& now, const Calendar& calendar)
{
    using Work = SmartListMatchesWork;
    auto work = std::make_shared<Work>();
    HistoryFacts& facts = facts_();
    const std::span<const HistoryFacts::Entry> entries = facts.entries();
    work->items.reserve(needed_.items.size());
    // Copied on the calling thread, so the tasks never touch live items. The indices come from
    // member(), so the entries must not have moved since the pass.
    for (const Wanted& wanted : needed_.items)
        work->items.emplace_back(*entries[wanted.index].item);
    QList<Work::Chunk> chunks;
    for (const auto& [slot, list] : needed_.lists) {
        Work::List tested{slot, SmartListMatcher(list.criteria, list.mode, now, calendar), {}};
        const quint32 bit = quint32(1) << slot;
        for (size_t i = 0; i < needed_.items.size(); ++i)
            if (needed_.items[i].slots & bit)
                tested.items.push_back(quint32(i));
        // The list is appended only after this loop, so lists.size() is the index it will get. 600
        // items give the chunks 0-256, 256-512 and 512-600.
        for (size_t begin = 0; begin < tested.items.size(); begin += kChunkSize)
            chunks.append({work->lists.size(), begin, std::min(begin + kChunkSize, tested.items.size())});
        work->lists.push_back(std::move(tested));
    }

    running_ = std::make_unique<Run>();
    Run& run = *running_;
    // Leaves `needed_` empty for the next pass.
    run.asked = std::exchange(needed_, {});
    run.work = work;
    run.watcher = new QFutureWatcher<Work::Part>();
    // Connected before setFuture(), so that the finish of a short test cannot be missed.
    QObject::connect(run.watcher, &QFutureWatcherBase::finished, run.watcher, [this] {
        // Taken out of `running_` first, so that a pass begun by the callback sees no run and can
        // start its own.
        const std::unique_ptr<Run> done = std::move(running_);
        done->watcher->deleteLater();
        settle(*done);
        if (arrived_)
            arrived_();
    });
    // The tasks hold their own references to the work and the flag, since cancel() does not wait
    // for them.
    run.watcher->setFuture(QtConcurrent::mapped(
        chunks, [work = std::shared_ptr<const Work>(work), cancelled = run.cancelled](const Work::Chunk& chunk) {
            Work::Part part{chunk.list, chunk.begin, {}};
            const Work::List& list = work->lists[chunk.list];
            // Each task tests with its own copy of the compiled patterns.
            const SmartListMatcher matcher = list.matcher.withOwnPatterns();
            part.held.reserve(chunk.end - chunk.begin);
            for (size_t i = chunk.begin; i < chunk.end; ++i) {
                // Looked at before each item, so a cancelled task stops after at most one more
                // match. Relaxed order is enough, as the flag guards no other data.
                if (cancelled->load(std::memory_order_relaxed))
                    break;
                part.held.push_back(matcher.matches(work->items[list.items[i]]));
            }
            return part;
        }));
}

void SmartListMatches::settle(Run& run)
{
    HistoryFacts& facts = facts_();
    const std::span<const HistoryFacts::Entry> entries = facts.entries();
    // An answer holds for the item as it was asked about, in a slot that still holds its list;
    // the entries may have moved since.
    const bool samePositions = facts.revision() == run.asked.factsRevision;
    const QList<SmartListMatchesWork::Part> parts = run.watcher->future().results();
    for (const SmartListMatchesWork::Part& part : parts) {
        const SmartListMatchesWork::List& list = run.work->lists[part.list];
        // The slot was given other contents during the test, so these answers no longer belong to
        // it.
        if (facts.slotStamp(list.slot) != run.asked.lists.at(list.slot).stamp)
            continue;
        for (size_t k = 0; k < part.held.size(); ++k) {
            const size_t asked = list.items[part.begin + k];
            const Wanted& wanted = run.asked.items[asked];
            // Positions are trusted only at an unchanged revision of the facts; otherwise the item
            // is found again by its id, which yields nothing if it has left the list.
            const std::optional<size_t> index =
                samePositions ? std::optional<size_t>(wanted.index) : facts.positionOf(run.asked.ids[asked]);
            if (!index || entries[*index].item != wanted.item || wanted.item->revision() != wanted.revision)
                continue;
            facts.settleMember(*index, list.slot, part.held[k]);
        }
    }
}

// Gives up the run without waiting and drops its answers. The flag ends tasks already running,
// while cancelling the future keeps the rest from starting. Disconnecting keeps a late finish from
// reaching settle() with no run in place.
void SmartListMatches::cancel()
{
    if (!running_)
        return;
    running_->cancelled->store(true);
    running_->watcher->disconnect();
    running_->watcher->future().cancel();
    running_->watcher->deleteLater();
    running_.reset();
}
