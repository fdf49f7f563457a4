#include "Marbletab/ViewModels/ListEdit.h"

std::optional<ListEdit> ListEdit::between(const ItemList& before, std::span<const quint32> after,
                                          const ItemList& source, size_t limit)
{
    ListEdit edit;
    const size_t oldCount = before.size();
    const size_t newCount = after.size();
    const auto newAt = [&](size_t j) { return source[after[j]].get(); };
    const auto steps = [&] { return edit.removed_.size() + edit.inserted_.size(); };
    // How far after `start` (of `count` entries) the item is, within the steps the limit leaves;
    // 0 when not there.
    const auto ahead = [&](size_t start, size_t count, const auto& at, const ClipboardItem* item) -> size_t {
        const size_t reach = std::min(count - start, limit - std::min(limit, steps()) + 1);
        for (size_t k = 1; k < reach; ++k)
            if (at(start + k) == item)
                return k;
        return 0;
    };
    const auto oldAt = [&](size_t i) { return before[i].get(); };
    size_t i = 0;
    size_t j = 0;
    while (i < oldCount && j < newCount) {
        if (oldAt(i) == newAt(j)) {
            ++i;
            ++j;
            continue;
        }
        // The old item still to come in the new list: the new one is inserted here (or moved up
        // from further on); the new item still to come in the old list: the old one went (or
        // moved down). When both are to come, the nearer decides. One item a step: runs of new
        // items cost as much, and two items that both moved far do not take the items between
        // them along.
        const size_t oldComesIn = ahead(j, newCount, newAt, oldAt(i));
        const size_t newComesIn = ahead(i, oldCount, oldAt, newAt(j));
        if (oldComesIn > 0 && (newComesIn == 0 || oldComesIn <= newComesIn)) {
            edit.inserted_.push_back(quint32(j++));
        } else if (newComesIn > 0) {
            edit.removed_.push_back(quint32(i++));
        } else {
            edit.removed_.push_back(quint32(i++));
            edit.inserted_.push_back(quint32(j++));
        }
        if (steps() > limit)
            return std::nullopt;
    }
    if (steps() + (oldCount - i) + (newCount - j) > limit)
        return std::nullopt;
    for (; i < oldCount; ++i)
        edit.removed_.push_back(quint32(i));
    for (; j < newCount; ++j)
        edit.inserted_.push_back(quint32(j));
    return edit;
}

bool ListEdit::dropsItems(const ItemList& before, std::span<const quint32> after, const ItemList& source) const
{
    std::vector<const ClipboardItem*> inserted;
    inserted.reserve(inserted_.size());
    for (const quint32 position : inserted_)
        inserted.push_back(source[after[position]].get());
    std::sort(inserted.begin(), inserted.end());
    return std::any_of(removed_.begin(), removed_.end(), [&](quint32 position) {
        return !std::binary_search(inserted.begin(), inserted.end(), before[position].get());
    });
}
