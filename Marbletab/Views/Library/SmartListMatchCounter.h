#pragma once

#include "Marbletab/Models/ClipboardItem.h"
#include "Marbletab/Models/SmartCriterion.h"
#include "Marbletab/Models/SmartList.h"
#include "Marbletab/Utilities/Calendar.h"

#include <QDateTime>
#include <QObject>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

class QTimer;

// The smart-list builder's live count: how many history items the form's conditions match. The
// items are the store's own objects, so the count runs on the main thread, but in slices of a
// few milliseconds between events: typing never waits for it, and each edit drops the count in
// progress and starts over.
class SmartListMatchCounter : public QObject {
    Q_OBJECT
public:
    using ItemList = std::deque<std::shared_ptr<ClipboardItem>>;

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
    bool isCounting() const { return running_ != nullptr; }

    // The whole count at once: items that satisfy a transient list of these conditions.
    static int countMatches(const ItemList& items, const QList<SmartCriterion>& criteria, SmartMatchMode mode,
                            const QDateTime& now, const Calendar& calendar);

    // How long one slice may run before the event loop gets its turn.
    static constexpr int kSliceMilliseconds = 4;

Q_SIGNALS:
    void counted(int count);

private:
    struct Run;
    void step();

    Dependencies d_;
    std::unique_ptr<Run> running_;
    std::optional<int> count_;
    QTimer* timer_;
};
