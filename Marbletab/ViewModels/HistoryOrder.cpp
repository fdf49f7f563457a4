/*
 * Sorts rows by the facts entry each one points to, so the history items themselves are not
 * touched while comparing. The item-list forms build a short-lived HistoryFacts, sort the rows 0
 * to count - 1 through the same two functions and then pick the items in that order. Each row has
 * to be a valid position in the facts passed along with it.
 */
#include "Marbletab/ViewModels/HistoryOrder.h"

#include <algorithm>
#include <numeric>
#include <utility>

namespace {

using Entry = HistoryFacts::Entry;
using Rows = HistoryOrder::Rows;

// Later use first, used before never used, then later copy first.
bool usedBefore(const Entry& a, const Entry& b)
{
    // neverUsed is the smallest qint64, so this comparison puts used before never used without a
    // special case. Two never-used entries are equal here and fall through to the copy time.
    if (a.lastUsed != b.lastUsed)
        return a.lastUsed > b.lastUsed;
    return a.timestamp > b.timestamp;
}

// A stable sort; a list already in order comes back untouched.
template <class T, class Before>
std::vector<T> stableSorted(std::vector<T> values, Before before)
{
    // One neighbour out of order is enough to sort the whole list. Equal neighbours don't count,
    // and lists of zero or one value skip the loop.
    for (size_t i = 1; i < values.size(); ++i) {
        if (before(values[i], values[i - 1])) {
            std::stable_sort(values.begin(), values.end(), before);
            break;
        }
    }
    return values;
}

Rows allRows(size_t count)
{
    Rows rows(count);
    std::iota(rows.begin(), rows.end(), 0u);
    return rows;
}

HistoryOrder::ItemList itemsAt(const HistoryOrder::ItemList& items, const Rows& rows)
{
    HistoryOrder::ItemList picked;
    picked.reserve(rows.size());
    for (const quint32 row : rows)
        picked.push_back(items[row]);
    return picked;
}

} // namespace

Rows HistoryOrder::history(Rows rows, HistoryFacts& facts, SortMode mode)
{
    const std::span<const Entry> entries = facts.entries();
    if (mode == SortMode::mru)
        return stableSorted(std::move(rows), [&](quint32 a, quint32 b) { return usedBefore(entries[a], entries[b]); });
    // Reading a row's entry costs a cache miss at a long history's size.
    if (std::is_sorted(rows.begin(), rows.end()) && facts.isNewestFirst())
        return rows;
    // Rows with equal timestamps keep the order they came in.
    return stableSorted(std::move(rows),
                        [&](quint32 a, quint32 b) { return entries[a].timestamp > entries[b].timestamp; });
}

Rows HistoryOrder::reservoir(const Rows& rows, std::span<const Entry> facts, const QDateTime& asOf)
{
    // Each score once per sort.
    const qint64 asOfMSecs = asOf.toMSecsSinceEpoch();
    std::vector<std::pair<double, quint32>> scored;
    scored.reserve(rows.size());
    for (const quint32 row : rows) {
        const Entry& entry = facts[row];
        // The never-used marker becomes nullopt, so it doesn't enter the score as a real time.
        const auto lastUsed = entry.lastUsed == HistoryFacts::neverUsed ? std::nullopt : std::optional(entry.lastUsed);
        scored.emplace_back(ClipboardItem::mostUsedScore(entry.useCount, lastUsed, asOfMSecs), row);
    }
    // Sorting moves the pairs, so ties find their facts by the row kept in each pair, not by its
    // place in the list.
    scored = stableSorted(std::move(scored), [&](const auto& a, const auto& b) {
        if (a.first != b.first)
            return a.first > b.first;
        return usedBefore(facts[a.second], facts[b.second]);
    });
    Rows sorted;
    sorted.reserve(scored.size());
    for (const auto& [score, row] : scored)
        sorted.push_back(row);
    return sorted;
}

HistoryOrder::ItemList HistoryOrder::sortedForHistory(const ItemList& items, SortMode mode)
{
    HistoryFacts facts;
    facts.sync(items);
    return itemsAt(items, history(allRows(items.size()), facts, mode));
}

HistoryOrder::ItemList HistoryOrder::sortedForReservoir(const ItemList& items, const QDateTime& asOf)
{
    HistoryFacts facts;
    facts.sync(items);
    return itemsAt(items, reservoir(allRows(items.size()), facts.entries(), asOf));
}
