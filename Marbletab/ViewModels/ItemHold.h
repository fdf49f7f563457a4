#pragma once

#include "Marbletab/Models/ClipboardItem.h"

#include <memory>
#include <span>
#include <vector>

// The history's items under one reference count. A list of tens of thousands of items shares
// that count (aliasing pointers) instead of counting a reference in each item's own memory, which
// at a long history is a cache miss per item, made one after another. Taking the hold costs such a
// count per item of the history, so it pays for lists of a good part of it, and it is taken again
// only once the history it holds has changed. An item listed this way keeps every item of its
// hold alive until the last such pointer goes. Main thread only.
class ItemHold {
public:
    using ItemPtr = std::shared_ptr<ClipboardItem>;
    using ItemList = std::vector<ItemPtr>;

    // Whether listing `count` of `historySize` items is worth a hold.
    static bool pays(size_t count, size_t historySize) { return count >= 1024 && count * 4 >= historySize; }

    // A hold of `items` that holds each of `rows` as the same object as `items` does: the last
    // one when it still does and the history kept its length, else one taken now.
    const std::shared_ptr<const ItemList>& of(const ItemList& items, std::span<const quint32> rows);

    // Counting a reference in an item is a cache miss at a long history: a loop over items asks
    // for the count `lookAhead` items ahead, so that the misses overlap. (make_shared keeps the
    // count just before the item; a prefetch is only a hint, so a wrong guess costs nothing.)
    static constexpr size_t lookAhead = 16;
    static void prefetchCount(const ClipboardItem* item)
    {
        __builtin_prefetch(reinterpret_cast<const char*>(item) - sizeof(long), 1);
    }

    // items[row] counted on `hold`.
    static ItemPtr held(const std::shared_ptr<const ItemList>& hold, const ItemList& items, quint32 row)
    {
        return ItemPtr(hold, items[row].get());
    }

private:
    std::shared_ptr<const ItemList> hold_;
};
