#pragma once

#include <QAbstractListModel>
#include <QColor>
#include <QString>
#include <QUuid>

#include <vector>

// The rows of the group and smart-list managers, as plain values: the list can be long and is
// drawn by LibraryRowDelegate, never with a widget per row.
class LibraryRowModel : public QAbstractListModel {
    Q_OBJECT
public:
    struct Row {
        QUuid id;
        QString icon;
        QColor tint;
        QString title;
        // A tag after the title ("Default"), or empty.
        QString tag;
        // The member count after the title, or a second line under it.
        QString count;
        QString subtitle;
        // Whether the row offers its rename/edit and delete buttons.
        bool hasButtons = false;
        QString editHelp;
        QString deleteHelp;
        // The row is taken over by a widget of its own (renaming, confirming a delete), this many
        // lines high.
        int activeLines = 0;

        friend bool operator==(const Row&, const Row&) = default;
    };

    using QAbstractListModel::QAbstractListModel;

    // Replaces the rows; unchanged rows keep their place, so an open row widget stays put.
    void setRows(std::vector<Row> rows);
    const Row& row(int index) const { return rows_[size_t(index)]; }
    int indexOf(const QUuid& id) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    std::vector<Row> rows_;
};
