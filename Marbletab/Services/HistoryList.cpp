/*
 * Keeps the listed items in a deque and finds them by id through a hash that is rebuilt on the
 * first lookup after a bulk change. Each mutation runs between willChange() and changed(), so
 * listeners of the first still see the old list.
 */
#include "Marbletab/Services/HistoryList.h"

HistoryList::HistoryList(std::function<void(const QUuid&)> discardItemFiles, QObject* parent)
    : QObject(parent), discardItemFiles_(std::move(discardItemFiles))
{
}

void HistoryList::replace(ItemList items)
{
    Q_EMIT willChange();
    items_ = std::move(items);
    slotsDirty_ = true;
    Q_EMIT changed();
}

void HistoryList::insertAtFront(const ItemPtr& item)
{
    Q_EMIT willChange();
    items_.push_front(item);
    // With base 0, the new item gets slot -1 and the base becomes -1: its index is -1 - (-1) = 0,
    // and the former first item, at slot 0, moves to index 1. A dirty hash is left alone, as
    // indexOf() refills it anyway.
    if (!slotsDirty_)
        slots_.insert(item->id(), --slotBase_);
    Q_EMIT changed();
}

void HistoryList::insertAllAtFront(const std::vector<ItemPtr>& items)
{
    Q_EMIT willChange();
    for (const auto& entry : items)
        items_.push_front(entry);
    slotsDirty_ = true;
    Q_EMIT changed();
}

void HistoryList::append(std::vector<ItemPtr> items)
{
    Q_EMIT willChange();
    for (auto& entry : items)
        items_.push_back(std::move(entry));
    slotsDirty_ = true;
    Q_EMIT changed();
}

void HistoryList::remove(const QSet<QUuid>& ids)
{
    Q_EMIT willChange();
    std::erase_if(items_, [&](const ItemPtr& entry) { return ids.contains(entry->id()); });
    // Indexes behind a removed item have shifted, so the slots are void.
    slotsDirty_ = true;
    // No copy of a deleted item's text or image stays behind in the private folder.
    for (const QUuid& id : ids)
        discardItemFiles_(id);
    Q_EMIT changed();
}

std::optional<qint64> HistoryList::indexOf(const QUuid& id) const
{
    if (slotsDirty_) {
        slots_.clear();
        slots_.reserve(static_cast<qsizetype>(items_.size()));
        // Walk from the back so that the first entry with an id wins.
        for (qint64 i = static_cast<qint64>(items_.size()) - 1; i >= 0; --i)
            slots_.insert(items_[static_cast<size_t>(i)]->id(), i);
        slotBase_ = 0;
        slotsDirty_ = false;
    }
    const auto it = slots_.constFind(id);
    if (it == slots_.constEnd())
        return std::nullopt;
    return *it - slotBase_;
}

HistoryList::ItemPtr HistoryList::item(const QUuid& id) const
{
    const auto index = indexOf(id);
    if (!index)
        return nullptr;
    return items_[static_cast<size_t>(*index)];
}
