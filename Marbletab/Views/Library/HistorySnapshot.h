#pragma once

#include "Marbletab/Models/ItemSnapshot.h"

#include <QDeadlineTimer>
#include <QHash>

#include <deque>
#include <memory>
#include <vector>

class ClipboardItem;

// A copy of what smart-list conditions read of every history item, kept in step with the history
// between counts: an item is copied again only when it is new or has changed since. Updated on
// the main thread, in slices; the rows it hands out never change and may be read on any thread.
class HistorySnapshot {
public:
    using ItemList = std::deque<std::shared_ptr<ClipboardItem>>;
    using Rows = std::vector<ItemSnapshot>;

    HistorySnapshot();
    ~HistorySnapshot();

    // Starts bringing the copy up to date with `items`, in their order. Nothing is left to do
    // when no item was added, removed, moved or changed since the last update.
    void beginUpdate(const ItemList& items);
    bool isUpdating() const { return updating_ != nullptr; }
    // Copies until done or the deadline passes; true once the copy is up to date.
    bool update(const QDeadlineTimer& deadline);

    // One row per item of the last finished update.
    std::shared_ptr<const Rows> rows() const { return rows_; }

private:
    struct Entry;
    struct Update;
    bool isCurrent(const Entry& entry, const std::shared_ptr<ClipboardItem>& item) const;

    std::shared_ptr<const Rows> rows_;
    std::vector<Entry> entries_;  // which item and revision each row was copied from
    std::unique_ptr<Update> updating_;
};
