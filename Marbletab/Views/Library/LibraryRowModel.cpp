/*
 * Takes over a new set of rows with as little disturbance to the view as the change allows. The
 * same ids in the same order are updated in place; any other difference resets the model, which
 * makes a view drop its row widgets.
 */
#include "Marbletab/Views/Library/LibraryRowModel.h"

#include "Marbletab/Views/Common/PlainToolTip.h"

void LibraryRowModel::setRows(std::vector<Row> rows)
{
    if (rows.size() == rows_.size()) {
        bool sameIDs = true;
        for (size_t i = 0; i < rows.size() && sameIDs; ++i)
            sameIDs = rows[i].id == rows_[i].id;
        if (sameIDs) {
            bool changed = false;
            for (size_t i = 0; i < rows.size(); ++i) {
                if (rows[i] == rows_[i])
                    continue;
                // Going from A, B, C to A, changed B, C signals row 1 alone; adding D takes the
                // reset below.
                rows_[i] = std::move(rows[i]);
                changed = true;
                Q_EMIT dataChanged(index(int(i)), index(int(i)));
            }
            // Heights may have changed with a row's active lines.
            if (changed)
                Q_EMIT layoutChanged();
            return;
        }
    }
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

int LibraryRowModel::indexOf(const QUuid& id) const
{
    for (size_t i = 0; i < rows_.size(); ++i) {
        if (rows_[i].id == id)
            return int(i);
    }
    return -1;
}

int LibraryRowModel::rowCount(const QModelIndex& parent) const
{
    // A flat list: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(rows_.size());
}

QVariant LibraryRowModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const Row& row = rows_[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole: return row.title;
    case Qt::ToolTipRole: return plainToolTip(row.subtitle);
    default: return {};
    }
}
