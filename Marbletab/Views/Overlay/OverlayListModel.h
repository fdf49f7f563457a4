#pragma once

#include "Marbletab/ViewModels/ListEdit.h"
#include "Marbletab/ViewModels/SearchSection.h"
#include "Marbletab/Views/Overlay/OverlayRowBuilder.h"
#include "Marbletab/Views/Overlay/OverlayRowID.h"

#include <QAbstractListModel>

#include <memory>
#include <optional>
#include <vector>

// The rows of the overlay list: the displayed items in order (the flat list), or during an
// everywhere search a header row per section followed by that section's items. Rows are addressed
// by their model row; items also by their global index, their position in the displayed items
// (during a search, the section's offset plus the position in the section). Shares the lists it
// shows with whoever published them, and holds no copies of the items' content.
class OverlayListModel : public QAbstractListModel {
    Q_OBJECT
public:
    using ItemPtr = std::shared_ptr<ClipboardItem>;
    using ItemList = std::vector<ItemPtr>;

    enum Role {
        // OverlayRowInputs of an item row.
        RowInputsRole = Qt::UserRole + 1,
        // The row's OverlayRowID as text.
        RowIDRole,
        // The item row's global index; −1 for a header.
        GlobalIndexRole,
        IsHeaderRole,
        // Of a header row: the section's symbol name and its item count.
        SectionIconRole,
        SectionCountRole,
    };

    explicit OverlayListModel(QObject* parent = nullptr);

    using SharedItemList = std::shared_ptr<const ItemList>;
    using SharedSections = SharedSearchSections;

    // Replaces the rows: the sections when there are any, else the displayed items, last first
    // when `reversed`. The lists are shared, never copied.
    void setContent(SharedItemList displayItems, SharedSections sections, bool reversed = false);
    void setContent(ItemList displayItems, std::vector<SearchSection> sections = {});
    // Whether the rows are `displayItems` without sections: the list an edit in place changes.
    bool showsFlatList(const SharedItemList& displayItems) const
    {
        return displayItems_ == displayItems && sections_->empty();
    }
    // The flat list shown was edited in place by `edit`: its rows are removed and inserted to
    // match, without a reset.
    void applyEdit(const ListEdit& edit);
    void setRowContext(const OverlayRowContext& context);
    const OverlayRowContext& rowContext() const { return context_; }
    // The width the rows lay out with; the list sets it.
    void setListWidth(qreal width);
    qreal listWidth() const { return listWidth_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    bool isSectioned() const { return !sections_->empty(); }
    // The number of displayed items (the section rows together during a search).
    int displayCount() const { return displayCount_; }
    int rows() const { return rowCount_; }

    bool isHeader(int row) const;
    // The item of an item row, else null.
    const ItemPtr& itemAt(int row) const;
    // The item of an index of this model, else null.
    static const ItemPtr& item(const QModelIndex& index);
    int globalIndex(int row) const;
    OverlayRowID rowID(int row) const;
    // The section of a header row.
    const SearchSection* sectionAt(int row) const;
    // The model rows of the section headers, in order (empty for the flat list).
    const std::vector<int>& headerRows() const { return sectionFirstRow_; }

    // The row of a global index, or −1.
    int rowForGlobalIndex(int globalIndex) const;
    // The row id at a global index: the item's id, or its sectioned id during a search; none
    // outside the displayed items.
    std::optional<OverlayRowID> rowIDForGlobalIndex(int globalIndex) const;
    // The row that has this id now, if any; `hint` is a global index to look at first.
    std::optional<int> rowForID(const OverlayRowID& id, int hint = -1) const;
    // The global index of the last displayed item's row id, for the reversed list's bottom row.
    std::optional<OverlayRowID> lastRowID() const;

    OverlayRowInputs rowInputs(int row) const;

Q_SIGNALS:
    // The list width or the context changed in a way that changes row heights (density).
    void rowGeometryChanged();

private:
    // The section a row of the sectioned list belongs to, and its position there (−1 for the
    // header).
    std::pair<int, int> locate(int row) const;

    SharedItemList displayItems_;
    SharedSections sections_;
    bool reversed_ = false;
    std::vector<int> sectionOffsets_;   // global index of each section's first item
    std::vector<int> sectionFirstRow_;  // model row of each section's header
    int displayCount_ = 0;
    int rowCount_ = 0;
    OverlayRowContext context_;
    qreal listWidth_ = 400;
};
