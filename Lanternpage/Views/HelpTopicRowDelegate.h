#pragma once

#include <QStyledItemDelegate>

namespace lanternpage {

// Draws a sidebar row: a plain title, or while searching the title with its matches marked and
// under it up to two lines of its hit line in the row's font and a secondary colour, ending in an
// ellipsis where it was cut.
class HelpTopicRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // Item data roles the sidebar fills.
    enum Role { topicIDRole = Qt::UserRole + 1, titleHtmlRole, snippetHtmlRole };

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

} // namespace lanternpage
