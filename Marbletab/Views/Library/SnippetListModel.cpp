/*
 * Serves a flat list of shared snippets to the view, and tells a changed list from one whose
 * snippets only changed in place.
 */
#include "Marbletab/Views/Library/SnippetListModel.h"

void SnippetListModel::setSnippets(SnippetList snippets)
{
    // Pointers are compared, not contents: the same objects in the same order are only redrawn,
    // since a reset would clear the view's current row and selection.
    if (snippets == snippets_) {
        refreshRows();
        return;
    }
    beginResetModel();
    snippets_ = std::move(snippets);
    endResetModel();
}

std::shared_ptr<Snippet> SnippetListModel::snippetAt(int row) const
{
    return row >= 0 && row < rowCount() ? snippets_[size_t(row)] : nullptr;
}

void SnippetListModel::refreshRows()
{
    // An empty list has no last row to name in the signal.
    if (!snippets_.empty()) {
        Q_EMIT dataChanged(index(0), index(rowCount() - 1));
        // A new uses label or tag strip can change a row's height.
        Q_EMIT layoutChanged();
    }
}

int SnippetListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(snippets_.size());
}

QVariant SnippetListModel::data(const QModelIndex& index, int role) const
{
    // An invalid index has row -1, for which snippetAt gives null.
    const auto snippet = snippetAt(index.row());
    if (!index.isValid() || !snippet)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole: return snippet->name();
    case Qt::AccessibleDescriptionRole: return snippet->content();
    default: return {};
    }
}
