/*
 * Computes the cursor and the multi-selection from the rows passed to each call. Row numbers go
 * stale when the list changes, so item ids carry the selection over: follow() records the id under
 * the cursor and keepAcross() looks it up again. move(), jump() and tap() change selectedIndex but
 * not selectedItemID, so follow() has to run before the next keepAcross(), or the cursor returns
 * to its earlier item.
 */
#include "Marbletab/Views/Overlay/OverlaySelection.h"

#include <algorithm>

std::optional<int> OverlaySelection::Rows::indexOf(const QUuid& id) const
{
    for (int i = 0; i < count(); ++i)
        if (this->id(i) == id)
            return i;
    return std::nullopt;
}

QSet<QUuid> OverlaySelection::range(const Rows& rows, int from, int to)
{
    QSet<QUuid> ids;
    // The ends may come in either order and are cut to the list: from 7 to 3 in a list of five
    // gives rows 3 and 4. An empty list makes high -1 and the result empty.
    const int low = std::max(0, std::min(from, to));
    const int high = std::min(rows.count() - 1, std::max(from, to));
    for (int i = low; i <= high; ++i)
        ids.insert(rows.id(i));
    return ids;
}

std::optional<int> OverlaySelection::move(const Rows& rows, bool up, bool extend)
{
    const int last = rows.count() - 1;
    if (last < 0)
        return std::nullopt;
    const int next = up ? std::max(selectedIndex - 1, 0) : std::min(selectedIndex + 1, last);
    if (!extend) {
        clearMultiSelection();
        selectedIndex = next;
        return next;
    }
    // The first extending move anchors on the row being left: from row 2, down selects 2 and 3,
    // and up again leaves 2 alone.
    if (multiSelection.isEmpty()) {
        const QUuid start = rows.id(std::clamp(selectedIndex, 0, last));
        anchor = start;
        multiSelection = {start};
    }
    const std::optional<int> anchored = anchor ? rows.indexOf(*anchor) : std::nullopt;
    // Read before selectedIndex changes: if the anchored item is no longer listed, the range
    // starts at the row the cursor is leaving.
    const int anchorIndex = anchored.value_or(selectedIndex);
    selectedIndex = next;
    multiSelection = range(rows, anchorIndex, next);
    return next;
}

std::optional<int> OverlaySelection::jump(const Rows& rows, bool toTop)
{
    if (rows.count() == 0)
        return std::nullopt;
    clearMultiSelection();
    selectedIndex = toTop ? 0 : rows.count() - 1;
    return selectedIndex;
}

void OverlaySelection::toggleSelectAll(const Rows& rows)
{
    QSet<QUuid> all;
    all.reserve(rows.count());
    for (int i = 0; i < rows.count(); ++i)
        all.insert(rows.id(i));
    // Compared as sets, so order plays no part; one id too many or too few means the selection is
    // replaced, not cleared.
    if (multiSelection == all) {
        clearMultiSelection();
        return;
    }
    multiSelection = std::move(all);
    if (rows.contains(selectedIndex))
        anchor = rows.id(selectedIndex);
    else if (rows.count() > 0)
        anchor = rows.id(0);
    else
        anchor.reset();
}

void OverlaySelection::tap(const Rows& rows, int index, const QUuid& itemID, bool command, bool shift)
{
    const int previous = selectedIndex;
    selectedIndex = index;
    if (command) {
        // With no multi-selection the cursor row counts as selected, so it joins first: cursor on
        // A, Ctrl-click on B gives both. A Ctrl-click on A itself gives A alone.
        if (multiSelection.isEmpty() && rows.contains(previous) && rows.id(previous) != itemID)
            multiSelection.insert(rows.id(previous));
        if (!multiSelection.remove(itemID))
            multiSelection.insert(itemID);
        anchor = itemID;
        return;
    }
    if (shift) {
        std::optional<int> anchorIndex = anchor ? rows.indexOf(*anchor) : std::nullopt;
        // Without a listed anchor the range starts at the cursor row from before the click, which
        // is why previous was saved.
        if (!anchorIndex && rows.contains(previous))
            anchorIndex = previous;
        if (anchorIndex) {
            multiSelection = range(rows, *anchorIndex, index);
            // The start stays the anchor for the next Shift-click: from row 2, clicking 5 selects
            // 2 to 5, then clicking 1 selects 1 and 2.
            anchor = rows.id(*anchorIndex);
        } else {
            multiSelection = {itemID};
            anchor = itemID;
        }
        return;
    }
    clearMultiSelection();
}

void OverlaySelection::keepAcross(const Rows& rows)
{
    if (!multiSelection.isEmpty() || anchor) {
        QSet<QUuid> listed;
        listed.reserve(rows.count());
        for (int i = 0; i < rows.count(); ++i)
            listed.insert(rows.id(i));
        multiSelection.intersect(listed);
        if (anchor && !listed.contains(*anchor))
            anchor.reset();
    }
    if (rows.count() == 0) {
        selectedIndex = 0;
        selectedItemID.reset();
        return;
    }
    if (selectedItemID) {
        if (const std::optional<int> index = rows.indexOf(*selectedItemID)) {
            selectedIndex = *index;
            return;
        }
    }
    // The cursor's item is gone, so the cursor keeps its position within the list, for example 4
    // becomes 3 when four rows remain. It then adopts the item found there, which later changes
    // will follow.
    selectedIndex = std::clamp(selectedIndex, 0, rows.count() - 1);
    selectedItemID = rows.id(selectedIndex);
}

void OverlaySelection::follow(const Rows& rows)
{
    // An index outside the list leaves the remembered id as it was.
    if (rows.contains(selectedIndex))
        selectedItemID = rows.id(selectedIndex);
}

OverlaySelection::ItemList OverlaySelection::selectedItems(const ItemList& from) const
{
    ItemList result;
    QSet<QUuid> taken;
    for (const ItemPtr& item : from) {
        const QUuid id = item->id();
        if (multiSelection.contains(id) && !taken.contains(id)) {
            taken.insert(id);
            result.push_back(item);
        }
    }
    return result;
}
