#pragma once

#include <QStyledItemDelegate>

class LibraryRowModel;

// Paints a row of the group or smart-list manager: the tinted icon, the title with its tag and
// count or its subtitle, and the two borderless buttons on the right, whose clicks it reports.
// A row taken over by a widget gets only its rounded background and height.
class LibraryRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    enum class Button { edit, remove };

    explicit LibraryRowDelegate(const LibraryRowModel& model, QObject* parent = nullptr);

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

    // The height of one line of a row's content, and of a row of `lines` lines.
    static int lineHeight();
    static int rowHeight(int lines);
    // Where a button sits in a row's rectangle.
    static QRect buttonRect(const QRect& row, Button button);
    static constexpr int kHorizontalPadding = 8;
    static constexpr int kVerticalPadding = 4;

Q_SIGNALS:
    void buttonClicked(int row, LibraryRowDelegate::Button button);

private:
    const LibraryRowModel& model_;
};
