#include "Marbletab/Views/Library/HistorySnapshot.h"

#include "Marbletab/Models/ClipboardItem.h"

struct HistorySnapshot::Entry {
    const ClipboardItem* item;
    // While it has not expired the item is the one at `item`: a freed address may be reused.
    std::weak_ptr<ClipboardItem> alive;
    quint32 revision;
};

struct HistorySnapshot::Update {
    ItemList items;  // as they were when the update began
    size_t next = 0;
    std::shared_ptr<Rows> rows = std::make_shared<Rows>();
    std::vector<Entry> entries;
    QHash<const ClipboardItem*, size_t> previous;  // old row of each item copied before
};

HistorySnapshot::HistorySnapshot()
    : rows_(std::make_shared<const Rows>())
{
}

HistorySnapshot::~HistorySnapshot() = default;

bool HistorySnapshot::isCurrent(const Entry& entry, const std::shared_ptr<ClipboardItem>& item) const
{
    return entry.item == item.get() && !entry.alive.expired() && entry.revision == item->revision();
}

void HistorySnapshot::beginUpdate(const ItemList& items)
{
    updating_.reset();
    bool unchanged = items.size() == entries_.size();
    for (size_t i = 0; unchanged && i < items.size(); ++i)
        unchanged = isCurrent(entries_[i], items[i]);
    if (unchanged)
        return;
    updating_ = std::make_unique<Update>();
    updating_->items = items;
    updating_->rows->reserve(items.size());
    updating_->entries.reserve(items.size());
    updating_->previous.reserve(qsizetype(entries_.size()));
    for (size_t i = 0; i < entries_.size(); ++i)
        updating_->previous.insert(entries_[i].item, i);
}

bool HistorySnapshot::update(const QDeadlineTimer& deadline)
{
    if (!updating_)
        return true;
    Update& update = *updating_;
    while (update.next < update.items.size()) {
        const std::shared_ptr<ClipboardItem>& item = update.items[update.next];
        const auto old = update.previous.constFind(item.get());
        if (old != update.previous.cend() && isCurrent(entries_[*old], item))
            update.rows->push_back((*rows_)[*old]);
        else
            update.rows->emplace_back(*item);
        update.entries.push_back({item.get(), item, item->revision()});
        ++update.next;
        // The clock is read every 64 items: reading it costs more than copying most items.
        if ((update.next & 0x3f) == 0 && deadline.hasExpired())
            return false;
    }
    rows_ = std::move(update.rows);
    entries_ = std::move(update.entries);
    updating_.reset();
    return true;
}
