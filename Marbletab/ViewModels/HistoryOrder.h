#pragma once

#include "Marbletab/Models/ClipboardItem.h"
#include "Marbletab/ViewModels/HistoryFacts.h"
#include "Marbletab/ViewModels/SortMode.h"

#include <QDateTime>

#include <memory>
#include <span>
#include <vector>

// The orders lists are shown in. The filters sort rows (positions in the mirrored list and its
// facts); the item-list forms are for callers without facts.
struct HistoryOrder {
    using Rows = std::vector<quint32>;
    using ItemList = std::vector<std::shared_ptr<ClipboardItem>>;

    // The History's order: newest copy first, or by recent use (later use first, used before never
    // used, then newest copy first). A stable sort. Rows in list order of a history kept newest
    // first are already in the first order, and are not read.
    static Rows history(Rows rows, HistoryFacts& facts, SortMode mode);
    // A group's order: most used first by the score as of `asOf`, ties by recent use.
    static Rows reservoir(const Rows& rows, std::span<const HistoryFacts::Entry> facts, const QDateTime& asOf);

    static ItemList sortedForHistory(const ItemList& items, SortMode mode);
    static ItemList sortedForReservoir(const ItemList& items, const QDateTime& asOf);
};
