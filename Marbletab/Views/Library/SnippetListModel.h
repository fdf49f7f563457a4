#pragma once

#include "Marbletab/Models/Snippet.h"

#include <QAbstractListModel>

#include <memory>
#include <vector>

// The snippets the snippets sheet lists, one row each, drawn by SnippetRowDelegate.
class SnippetListModel : public QAbstractListModel {
    Q_OBJECT
public:
    using SnippetList = std::vector<std::shared_ptr<Snippet>>;

    using QAbstractListModel::QAbstractListModel;

    void setSnippets(SnippetList snippets);
    const SnippetList& snippets() const { return snippets_; }
    std::shared_ptr<Snippet> snippetAt(int row) const;
    // A listed snippet changed in place (a use, a favourite): its row is drawn again.
    void refreshRows();

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    SnippetList snippets_;
};
