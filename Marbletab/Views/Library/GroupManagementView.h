#pragma once

#include "Marbletab/Views/Library/GroupManagementModel.h"

#include <QUuid>
#include <QWidget>

#include <utility>
#include <vector>

class ChoiceStrip;
class LibraryRowDelegate;
class LibraryRowModel;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;

// The content of the "Manage Groups" window: every group in a list (rename and delete inline,
// the delete asking first whether the items stay), and the form that creates a group, with the
// items waiting for it counted. It renders its model and forwards input to it.
class GroupManagementView : public QWidget {
    Q_OBJECT
public:
    // `focusNewGroup`: the name field takes the keyboard when the view is shown.
    GroupManagementView(GroupManagementModel& model, bool focusNewGroup, QWidget* parent = nullptr);

    static constexpr int kWidth = 480;

    // Parts, for tests and screenshots.
    QListView* list() const { return list_; }
    const LibraryRowModel& rows() const { return *rows_; }
    QLineEdit* nameField() const { return nameField_; }
    QPushButton* addButton() const { return addButton_; }
    QPushButton* doneButton() const { return doneButton_; }
    QLabel* pendingLabel() const { return pendingText_; }
    ChoiceStrip* iconStrip() const { return icons_; }
    ChoiceStrip* colorStrip() const { return colors_; }
    // The widget of the row that renames, or of the row that asks to delete, if any.
    QWidget* activeRowWidget(GroupManagementModel::RowMode mode) const;

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    void refresh();
    void refreshRows();
    QWidget* makeActiveRow(const GroupManagementModel::GroupPtr& group, GroupManagementModel::RowMode mode);
    GroupManagementModel::GroupPtr groupAt(int row) const;

    GroupManagementModel& model_;
    bool focusNewGroup_;
    LibraryRowModel* rows_;
    LibraryRowDelegate* delegate_;
    QListView* list_;
    QWidget* pendingRow_;
    QLabel* pendingIcon_;
    QLabel* pendingText_;
    QLineEdit* nameField_;
    QPushButton* addButton_;
    ChoiceStrip* icons_;
    ChoiceStrip* colors_;
    QPushButton* doneButton_;
    // The rows with a widget of their own: at most one renames and one asks to delete.
    std::vector<std::pair<QUuid, GroupManagementModel::RowMode>> activeRows_;
};
