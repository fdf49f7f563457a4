#pragma once

#include "Marbletab/Models/ClipboardItem.h"

#include <QSet>
#include <QUuid>

#include <memory>
#include <optional>
#include <vector>

// The overlay's selection: a cursor row among the displayed items, and a multi-selection of item
// ids with the anchor Shift ranges are measured from. An empty multi-selection means the cursor
// row alone. Row moves never wrap. Every operation takes the displayed rows as they are now; the
// selection holds no rows itself.
class OverlaySelection {
public:
    using ItemPtr = std::shared_ptr<ClipboardItem>;
    using ItemList = std::vector<ItemPtr>;

    // The displayed items: the view model's list, read bottom-up when the list is reversed.
    class Rows {
    public:
        Rows(const ItemList& items, bool reversed) : items_(items), reversed_(reversed) {}
        int count() const { return int(items_.size()); }
        const ItemPtr& at(int index) const { return items_[size_t(reversed_ ? count() - 1 - index : index)]; }
        QUuid id(int index) const { return at(index)->id(); }
        bool contains(int index) const { return index >= 0 && index < count(); }
        // The first row showing the item, if any.
        std::optional<int> indexOf(const QUuid& id) const;

    private:
        const ItemList& items_;
        bool reversed_;
    };

    int selectedIndex = 0;
    // Follows selectedIndex; used only to find the same item again after the list changed.
    std::optional<QUuid> selectedItemID;
    QSet<QUuid> multiSelection;
    std::optional<QUuid> anchor;

    bool isRowSelected(int index, const QUuid& id) const
    {
        return multiSelection.isEmpty() ? index == selectedIndex : multiSelection.contains(id);
    }
    void clearMultiSelection()
    {
        multiSelection.clear();
        anchor.reset();
    }

    // One row up or down, extending the multi-selection from its anchor with `extend`. The row
    // to scroll to; none for an empty list.
    std::optional<int> move(const Rows& rows, bool up, bool extend);
    // To the first or the last row, dropping the multi-selection.
    std::optional<int> jump(const Rows& rows, bool toTop);
    // Everything shown, or nothing when everything shown is already selected.
    void toggleSelectAll(const Rows& rows);
    // A click with Ctrl (toggles the row), Shift (a range from the anchor) or neither (the row
    // alone); the cursor moves to the clicked row in every case.
    void tap(const Rows& rows, int index, const QUuid& itemID, bool command, bool shift);

    // The listed items changed: the multi-selection keeps only what is still listed and the
    // cursor stays on its item, or where it was when that item is gone.
    void keepAcross(const Rows& rows);
    // The cursor moved: remember which item it is on.
    void follow(const Rows& rows);
    // The listed items that are in the multi-selection, once each, in the list's order.
    ItemList selectedItems(const ItemList& from) const;

private:
    // The rows between two indexes, both included.
    static QSet<QUuid> range(const Rows& rows, int from, int to);
};
