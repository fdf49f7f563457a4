#pragma once

#include <QStyledItemDelegate>

// Stand-in row of the overlay list until the history row delegate is plugged in (see
// OverlayListView::createRowDelegate): the item's preview text with its selection, hover and
// number badge, one or two lines by density.
class PlainTextRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
