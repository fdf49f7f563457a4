#pragma once

#include "Marbletab/Models/ClipboardItem.h"

#include <QtGlobal>

#include <algorithm>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

// How one list of items became the next: the positions removed from the old list and the
// positions inserted into the new one, each ascending. Removing the first and then inserting the
// second, in that order, turns the old list into the new one. Meant for small changes (a capture,
// an item moved up by a use in recent-use order, a deletion), which it finds in one pass over both
// lists; a larger change is better listed afresh.
class ListEdit {
public:
    using ItemPtr = std::shared_ptr<ClipboardItem>;
    using ItemList = std::vector<ItemPtr>;

    // The edit from `before` to the list of `source`'s items at the positions `after`, or nullopt
    // when it takes more than `limit` removals and insertions together. No item is listed twice
    // in either list.
    static std::optional<ListEdit> between(const ItemList& before, std::span<const quint32> after,
                                           const ItemList& source, size_t limit);

    const std::vector<quint32>& removed() const { return removed_; }
    const std::vector<quint32>& inserted() const { return inserted_; }
    // Whether the edit from `before` to `after` over `source` (as given to between()) leaves out
    // an item of `before`: one removed and not inserted again elsewhere.
    bool dropsItems(const ItemList& before, std::span<const quint32> after, const ItemList& source) const;

    // Turns `list`, a list aligned with the old one, into the one aligned with the new in place:
    // what stays is moved, not copied, and `insertedAt(position)` gives the value inserted at a
    // position of the new list.
    template <class T, class Inserted>
    void apply(std::vector<T>& list, Inserted insertedAt) const
    {
        size_t kept = 0;
        auto removed = removed_.begin();
        for (size_t i = 0; i < list.size(); ++i) {
            if (removed != removed_.end() && *removed == i) {
                ++removed;
                continue;
            }
            if (kept != i)
                list[kept] = std::move(list[i]);
            ++kept;
        }
        list.resize(kept);
        const size_t size = kept + inserted_.size();
        // The list keeps room to grow, so that a capture moves its entries within memory it
        // already touched.
        if (list.capacity() < size)
            list.reserve(size + size / 10);
        list.resize(size);
        // From the back: each entry moves at most once, those before the first insertion not at
        // all.
        size_t from = kept;
        size_t to = size;
        for (auto inserted = inserted_.rbegin(); inserted != inserted_.rend();) {
            --to;
            if (*inserted == to) {
                list[to] = insertedAt(to);
                ++inserted;
            } else {
                list[to] = std::move(list[--from]);
            }
        }
    }

private:
    std::vector<quint32> removed_;
    std::vector<quint32> inserted_;
};
