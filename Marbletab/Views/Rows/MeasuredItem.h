#pragma once

#include "Marbletab/Models/ClipboardItem.h"

#include <memory>

// The item object, and its revision, that a row was measured from. Measurements kept by item id
// stay good across a list filled afresh (a search) and are taken again only for an item that
// changed since, or that another object with the same id replaced.
class MeasuredItem {
public:
    MeasuredItem() = default;
    explicit MeasuredItem(const std::shared_ptr<ClipboardItem>& item)
        : alive_(item)
        , item_(item.get())
        , revision_(item ? item->revision() : 0)
    {
    }

    // While what kept the object alive then (the object's own count, or a hold of many items) has
    // not expired, the object at its address is the one measured: a freed address may be reused.
    bool isOf(const std::shared_ptr<ClipboardItem>& item) const
    {
        return item && item.get() == item_ && !alive_.expired() && revision_ == item->revision();
    }

private:
    std::weak_ptr<const ClipboardItem> alive_;
    const ClipboardItem* item_ = nullptr;
    quint32 revision_ = 0;
};
