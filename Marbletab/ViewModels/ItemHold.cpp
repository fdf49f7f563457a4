#include "Marbletab/ViewModels/ItemHold.h"

const std::shared_ptr<const ItemHold::ItemList>& ItemHold::of(const ItemList& items, std::span<const quint32> rows)
{
    // The hold's own pointer keeps its object alive, so an object at the same address is that
    // object. A history that changed length is held afresh, so that an item it let go does not
    // live on in the hold.
    bool holds = hold_ && hold_->size() == items.size();
    for (size_t i = 0; holds && i < rows.size(); ++i)
        holds = (*hold_)[rows[i]].get() == items[rows[i]].get();
    if (holds)
        return hold_;
    auto hold = std::make_shared<ItemList>();
    hold->reserve(items.size());
    for (size_t i = 0; i < items.size(); ++i) {
        if (i + lookAhead < items.size())
            prefetchCount(items[i + lookAhead].get());
        hold->push_back(items[i]);
    }
    hold_ = std::move(hold);
    return hold_;
}
