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
        : item_(item)
        , revision_(item ? item->revision() : 0)
    {
    }

    // Holding the object's control block, this compares equal to no later object.
    bool isOf(const std::shared_ptr<ClipboardItem>& item) const
    {
        return item && !item_.owner_before(item) && !item.owner_before(item_) && revision_ == item->revision();
    }

private:
    std::weak_ptr<const ClipboardItem> item_;
    quint32 revision_ = 0;
};
