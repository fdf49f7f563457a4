#pragma once

#include "Marbletab/Models/SmartCriterion.h"
#include "Marbletab/Models/SmartList.h"
#include "Marbletab/Utilities/Calendar.h"
#include "Marbletab/ViewModels/HistoryFacts.h"

#include <QDateTime>
#include <QHash>
#include <QUuid>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class ClipboardItem;

// The members of smart lists with a pattern, decided off the main thread. A pattern may take up
// to regexStepLimit steps on every item: over a large history several such lists cost more than a
// keystroke can wait. A pass of the filters (one keystroke) asks member() for such a list's items,
// which answers what HistoryFacts knows and notes the others, left out of the pass; endPass()
// tests those on the thread pool, unless the test under way covers them, records the answers in
// HistoryFacts and tells `arrived`, so that a new pass lists them. A pass that needs items the
// test under way does not cover cancels it. Main thread only.
class SmartListMatches {
public:
    // `facts`: where the answers are recorded when they come.
    explicit SmartListMatches(std::function<HistoryFacts&()> facts);
    ~SmartListMatches();
    SmartListMatches(const SmartListMatches&) = delete;
    SmartListMatches& operator=(const SmartListMatches&) = delete;

    // Whether the items of `list` are left to member(): it has a pattern (and does not follow the
    // frontmost application).
    static bool decidesOffThread(const SmartList& list);

    // Whether the entry at `index` of `facts` belongs to `list`, held in `slot` (from
    // HistoryFacts::prepareList(), not -1); nullopt while not known, and the entry is tested
    // after the pass.
    std::optional<bool> member(HistoryFacts& facts, size_t index, int slot, const SmartList& list);
    // Tests what this pass needed off the main thread, at `now` by `calendar`, unless the test
    // under way covers it; `arrived` runs when answers came.
    void endPass(const QDateTime& now, const Calendar& calendar, std::function<void()> arrived);
    // Whether answers are still to come.
    bool isMatching() const { return running_ != nullptr; }

private:
    // One item to test, as the pass saw it, and the slots of the lists to test it for.
    struct Wanted {
        size_t index;
        const ClipboardItem* item;
        quint32 revision;
        quint32 slots;
    };
    struct ListWanted {
        QList<SmartCriterion> criteria;
        SmartMatchMode mode;
        quint64 stamp;
    };
    struct Needs {
        quint64 factsRevision = 0;
        std::vector<QUuid> ids;
        std::vector<Wanted> items;
        QHash<QUuid, size_t> positions; // into ids and items
        std::map<int, ListWanted> lists; // by slot
    };
    struct Run;

    bool covers(const Run& run) const;
    void start(const QDateTime& now, const Calendar& calendar);
    void settle(Run& run);
    void cancel();

    std::function<HistoryFacts&()> facts_;
    Needs needed_;
    std::unique_ptr<Run> running_;
    std::function<void()> arrived_;
};
