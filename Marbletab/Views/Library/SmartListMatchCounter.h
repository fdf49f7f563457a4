#pragma once

#include "Marbletab/Models/ClipboardItem.h"
#include "Marbletab/Models/SmartCriterion.h"
#include "Marbletab/Models/SmartList.h"
#include "Marbletab/Utilities/Calendar.h"
#include "Marbletab/Views/Library/HistorySnapshot.h"

#include <QDateTime>
#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QTimer;

// The smart-list builder's live count: how many history items the form's conditions match. The
// history is copied into a snapshot once, in slices of a few milliseconds between events, and
// afterwards only the items that changed are copied again; each count then runs over the snapshot
// on the thread pool. Typing never waits for a count, and each edit drops the count in progress
// and starts over.
class SmartListMatchCounter : public QObject {
    Q_OBJECT
public:
    using ItemList = HistorySnapshot::ItemList;

    struct Dependencies {
        // Every history item in memory, saved ones included.
        std::function<const ItemList&()> items;
        std::function<QDateTime()> now;

        static Dependencies live();
    };

    explicit SmartListMatchCounter(Dependencies dependencies, QObject* parent = nullptr);
    ~SmartListMatchCounter() override;

    // Starts counting for these conditions, abandoning a count in progress.
    void recount(const QList<SmartCriterion>& criteria, SmartMatchMode mode);
    // The last finished count; none while the first is running.
    std::optional<int> count() const { return count_; }
    // The patterns that gave up on some item in the last finished count (those items did not
    // count as matches).
    const QStringList& patternsThatGaveUp() const { return patternsThatGaveUp_; }
    bool isCounting() const { return running_ != nullptr; }

    // The whole count at once, on the calling thread, the way a live count tests each item.
    static int countMatches(const ItemList& items, const QList<SmartCriterion>& criteria, SmartMatchMode mode,
                            const QDateTime& now, const Calendar& calendar);

    // How long one slice of copying may run before the event loop gets its turn.
    static constexpr int kSliceMilliseconds = 4;

Q_SIGNALS:
    void counted(int count);

private:
    struct Run;
    // Drops the count in progress; its tasks stop soon and their result is never read.
    void abandon();
    void step();
    void startCount();
    void finish(int count, QStringList patternsThatGaveUp = {});

    Dependencies d_;
    std::unique_ptr<HistorySnapshot> snapshot_;
    std::unique_ptr<Run> running_;
    std::optional<int> count_;
    QStringList patternsThatGaveUp_;
    QTimer* timer_;
};
