/*
 * Maps between the ways of addressing the overlay's list: model rows, global indices and row ids.
 * setContent() lays the rows out and, for sections, fills two parallel offset tables, which
 * locate() and rowForGlobalIndex() search by bisection for the other lookups. applyEdit() instead
 * announces the changes of a flat list that has already been edited, keeping the counts in step
 * with each announcement. Context and width are stored once for the whole list, and rowInputs()
 * derives a row's drawing inputs from them on request, so a change to either only signals the
 * views.
 */
#include "Marbletab/Views/Overlay/OverlayListModel.h"

#include "Marbletab/Views/Rows/ClipboardItemDelegate.h"

#include <algorithm>

namespace {
// itemAt() and item() return references, so "no item" needs a null pointer that outlives the call.
const OverlayListModel::ItemPtr kNoItem;

// One shared empty list, so `displayItems_` can be read without a null check from construction on.
const OverlayListModel::SharedItemList& noItems()
{
    static const OverlayListModel::SharedItemList none = std::make_shared<const OverlayListModel::ItemList>();
    return none;
}

} // namespace

OverlayListModel::OverlayListModel(QObject* parent)
    : QAbstractListModel(parent)
    , displayItems_(noItems())
    , sections_(noSearchSections())
{
}

void OverlayListModel::setContent(SharedItemList displayItems, SharedSections sections, bool reversed)
{
    Q_ASSERT(displayItems && sections);
    beginResetModel();
    displayItems_ = std::move(displayItems);
    sections_ = std::move(sections);
    reversed_ = reversed;
    sectionOffsets_.clear();
    sectionFirstRow_.clear();
    if (sections_->empty()) {
        displayCount_ = int(displayItems_->size());
        rowCount_ = displayCount_;
    } else {
        sectionOffsets_.reserve(sections_->size());
        sectionFirstRow_.reserve(sections_->size());
        int offset = 0;
        int row = 0;
        // Sections of 2, 0 and 3 items give offsets 0, 2, 2, header rows 0, 3, 4, a display count
        // of 5 and 8 rows. An empty section still gets its header row.
        for (const SearchSection& section : *sections_) {
            sectionOffsets_.push_back(offset);
            sectionFirstRow_.push_back(row);
            offset += int(section.items().size());
            row += 1 + int(section.items().size());
        }
        displayCount_ = offset;
        rowCount_ = row;
    }
    endResetModel();
}

void OverlayListModel::setContent(ItemList displayItems, std::vector<SearchSection> sections)
{
    setContent(std::make_shared<const ItemList>(std::move(displayItems)),
               std::make_shared<const std::vector<SearchSection>>(std::move(sections)));
}

// The shared list must already be edited when this is called, and the edit's positions must
// ascend: the removed ones count in the list before the edit, the inserted ones in the list after
// it.
void OverlayListModel::applyEdit(const ListEdit& edit)
{
    Q_ASSERT(!isSectioned());
    // The model rows of a run of global indices [first, last] in a list of `count` items.
    const auto rowsOf = [this](int first, int last, int count) {
        // In a reversed list of 5, indices 0 to 1 are rows 3 to 4.
        return reversed_ ? std::pair(count - 1 - last, count - 1 - first) : std::pair(first, last);
    };
    // Runs of consecutive positions, the removals from the last (each leaves the positions before
    // it as they are), the insertions from the first (each finds the positions before it final).
    const std::vector<quint32>& removed = edit.removed();
    // Removing 1, 2 and 4 from five items in plain order announces row 4 first, then rows 1 to 2
    // of the four left.
    for (size_t end = removed.size(); end > 0;) {
        size_t begin = end - 1;
        while (begin > 0 && removed[begin - 1] + 1 == removed[begin])
            --begin;
        const auto [first, last] = rowsOf(int(removed[begin]), int(removed[end - 1]), displayCount_);
        beginRemoveRows({}, first, last);
        // rowCount() must already give the new count when endRemoveRows() notifies the views.
        displayCount_ -= last - first + 1;
        rowCount_ = displayCount_;
        endRemoveRows();
        end = begin;
    }
    const std::vector<quint32>& inserted = edit.inserted();
    for (size_t begin = 0; begin < inserted.size();) {
        size_t end = begin + 1;
        while (end < inserted.size() && inserted[end - 1] + 1 == inserted[end])
            ++end;
        // Rows are worked out for the list with the run already in it: inserting index 0 into
        // three reversed items gives a count of 4 and row 3, the new bottom.
        const int count = displayCount_ + int(end - begin);
        const auto [first, last] = rowsOf(int(inserted[begin]), int(inserted[end - 1]), count);
        beginInsertRows({}, first, last);
        displayCount_ = count;
        rowCount_ = displayCount_;
        endInsertRows();
        begin = end;
    }
    Q_ASSERT(size_t(displayCount_) == displayItems_->size());
}

void OverlayListModel::setRowContext(const OverlayRowContext& context)
{
    if (context == context_)
        return;
    // Only a change of density makes the views measure again; a moved selection, for one, just
    // refreshes the rows' inputs.
    const bool geometry = context.appearance.density != context_.appearance.density;
    context_ = context;
    if (geometry)
        Q_EMIT rowGeometryChanged();
    if (rowCount_ > 0)
        Q_EMIT dataChanged(index(0), index(rowCount_ - 1), {RowInputsRole});
}

void OverlayListModel::setListWidth(qreal width)
{
    if (qFuzzyCompare(width, listWidth_))
        return;
    listWidth_ = width;
    Q_EMIT rowGeometryChanged();
    if (rowCount_ > 0)
        Q_EMIT dataChanged(index(0), index(rowCount_ - 1), {RowInputsRole});
}

int OverlayListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : rowCount_;
}

QVariant OverlayListModel::data(const QModelIndex& index, int role) const
{
    const int row = index.row();
    if (!index.isValid() || row < 0 || row >= rowCount_)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        if (const SearchSection* section = sectionAt(row))
            return section->title;
        if (const ItemPtr& item = itemAt(row))
            return item->previewText();
        return {};
    case RowInputsRole:
        if (isHeader(row))
            return {};
        return QVariant::fromValue(rowInputs(row));
    case RowIDRole:
        // A header has no item, so its id is the section's; rowID() would return a default one.
        if (isHeader(row))
            return sectionAt(row)->id;
        return rowID(row).toString();
    case GlobalIndexRole: return globalIndex(row);
    case IsHeaderRole: return isHeader(row);
    case SectionIconRole:
        if (const SearchSection* section = sectionAt(row))
            return section->icon;
        return {};
    case SectionCountRole:
        if (const SearchSection* section = sectionAt(row))
            return int(section->items().size());
        return {};
    // What the row delegate draws an item row with.
    case ClipboardItemDelegate::ItemRole:
        if (isHeader(row))
            return {};
        return QVariant::fromValue(itemAt(row));
    case ClipboardItemDelegate::IsSelectedRole:
        if (isHeader(row))
            return {};
        return rowInputs(row).isSelected;
    case ClipboardItemDelegate::RowNumberRole:
        if (isHeader(row))
            return {};
        return rowInputs(row).rowNumber;
    case ClipboardItemDelegate::ShowRowNumberRole:
        if (isHeader(row))
            return {};
        return rowInputs(row).showRowNumber;
    default: return {};
    }
}

std::pair<int, int> OverlayListModel::locate(int row) const
{
    // Needs a sectioned list and a row in range: the bisection finds the last header at or before
    // the row. With headers at 0, 3 and 4, row 5 is in section 2 at position 0, and row 3 is
    // section 1's header, position −1.
    const auto it = std::upper_bound(sectionFirstRow_.begin(), sectionFirstRow_.end(), row);
    const int section = int(it - sectionFirstRow_.begin()) - 1;
    return {section, row - sectionFirstRow_[size_t(section)] - 1};
}

bool OverlayListModel::isHeader(int row) const
{
    // The checks come before locate(), which has no section to give for an empty table or a
    // negative row.
    return isSectioned() && row >= 0 && row < rowCount_ && locate(row).second < 0;
}

// The reference points into the shared list or at the null item; copy the pointer to keep the item
// across a change of content.
const OverlayListModel::ItemPtr& OverlayListModel::itemAt(int row) const
{
    if (row < 0 || row >= rowCount_)
        return kNoItem;
    if (!isSectioned()) {
        // While an edit in place is announced row by row, the list is already the edited one.
        const size_t position = size_t(reversed_ ? rowCount_ - 1 - row : row);
        return position < displayItems_->size() ? (*displayItems_)[position] : kNoItem;
    }
    const auto [section, position] = locate(row);
    return position < 0 ? kNoItem : (*sections_)[size_t(section)].items()[size_t(position)];
}

const OverlayListModel::ItemPtr& OverlayListModel::item(const QModelIndex& index)
{
    const auto* model = qobject_cast<const OverlayListModel*>(index.model());
    return model ? model->itemAt(index.row()) : kNoItem;
}

int OverlayListModel::globalIndex(int row) const
{
    if (row < 0 || row >= rowCount_)
        return -1;
    // A reversed flat list counts in displayed order, so index 0 is its top row, not the first of
    // `displayItems_`.
    if (!isSectioned())
        return row;
    const auto [section, position] = locate(row);
    return position < 0 ? -1 : sectionOffsets_[size_t(section)] + position;
}

OverlayRowID OverlayListModel::rowID(int row) const
{
    const ItemPtr& item = itemAt(row);
    if (!item)
        return {};
    if (!isSectioned())
        return OverlayRowID::flat(item->id());
    return OverlayRowID::sectioned((*sections_)[size_t(locate(row).first)].id, item->id());
}

const SearchSection* OverlayListModel::sectionAt(int row) const
{
    return isHeader(row) ? &(*sections_)[size_t(locate(row).first)] : nullptr;
}

int OverlayListModel::rowForGlobalIndex(int globalIndex) const
{
    if (globalIndex < 0 || globalIndex >= displayCount_)
        return -1;
    if (!isSectioned())
        return globalIndex;
    // The last section whose offset is at most the index holds it (an empty section shares its
    // offset with the one after it, so it is never the last such section).
    const auto it = std::upper_bound(sectionOffsets_.begin(), sectionOffsets_.end(), globalIndex);
    const int s = int(it - sectionOffsets_.begin()) - 1;
    // With offsets 0, 2, 2 and headers at 0, 3, 4, index 2 falls to section 2: row 4 + 1 + 0 = 5.
    return sectionFirstRow_[size_t(s)] + 1 + (globalIndex - sectionOffsets_[size_t(s)]);
}

std::optional<OverlayRowID> OverlayListModel::rowIDForGlobalIndex(int globalIndex) const
{
    const int row = rowForGlobalIndex(globalIndex);
    if (row < 0)
        return std::nullopt;
    return rowID(row);
}

std::optional<int> OverlayListModel::rowForID(const OverlayRowID& id, int hint) const
{
    // The hint spares the scan over the rows when the item has not moved; its row counts only if
    // the full id still matches.
    const int hinted = rowForGlobalIndex(hint);
    if (hinted >= 0 && rowID(hinted) == id)
        return hinted;
    if (id.isSectioned() != isSectioned())
        return std::nullopt;
    for (int row = 0; row < rowCount_; ++row) {
        const ItemPtr& item = itemAt(row);
        if (item && item->id() == id.itemID && rowID(row) == id)
            return row;
    }
    return std::nullopt;
}

std::optional<OverlayRowID> OverlayListModel::lastRowID() const
{
    return rowIDForGlobalIndex(displayCount_ - 1);
}

OverlayRowInputs OverlayListModel::rowInputs(int row) const
{
    const ItemPtr& item = itemAt(row);
    if (!item)
        return {};
    return OverlayRowBuilder::inputs(context_, listWidth_, globalIndex(row), displayCount_, *item);
}
