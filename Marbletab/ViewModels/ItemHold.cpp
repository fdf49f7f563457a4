#include "Marbletab/ViewModels/ItemHold.h"

const std::shared_ptr<const ItemHold::ItemList>& ItemHold::of(const ItemList& items, std::span<const quint32> rows)
{
    // The hold's own pointer keeps its object alive, so an object at the same address is that object.
    bool holds = hold_ != nullptr;
    for (size_t i = 0; holds && i < rows.size(); ++i)
        holds = rows[i] < hold_->size() && (*hold_)[rows[i]].get() == items[rows[i]].get();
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
