#pragma once

#include "Marbletab/Views/Library/SmartListForm.h"

#include <QWidget>

#include <vector>

class ChoiceStrip;
class QAbstractButton;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class SegmentedPicker;
class SmartListMatchCounter;

// The smart-list sheet's lower half: name, icon, colour, all or any, the conditions (field,
// operator, value), the live count of matching history items, and Add or Save. It renders the
// sheet's form and forwards every edit to it.
class SmartListBuilderView : public QWidget {
    Q_OBJECT
public:
    SmartListBuilderView(SmartListForm& form, SmartListMatchCounter& counter, QWidget* parent = nullptr);

    // One condition's controls.
    struct ConditionRow {
        QComboBox* field = nullptr;
        QComboBox* op = nullptr;
        // A picker for type, date and saved; a text field otherwise.
        QComboBox* choice = nullptr;
        QLineEdit* text = nullptr;
        QAbstractButton* remove = nullptr;
        QLabel* error = nullptr; // why it cannot be saved, or that its pattern is too slow
    };

    // Parts, for tests and screenshots.
    QLabel* titleLabel() const { return title_; }
    QLineEdit* nameField() const { return nameField_; }
    SegmentedPicker* matchModePicker() const { return matchMode_; }
    const std::vector<ConditionRow>& conditionRows() const { return rows_; }
    QAbstractButton* addConditionButton() const { return addCondition_; }
    QLabel* countLabel() const { return count_; }
    QPushButton* primaryButton() const { return primary_; }
    QPushButton* cancelButton() const { return cancel_; }
    // Add (or Save) and Cancel, in a row of their own that the host lays out below the form, so
    // that they stay in sight while a long form scrolls.
    QWidget* buttonRow() const { return buttonRow_; }

    // "Matches N item(s)".
    static QString countText(int count);

protected:
    bool event(QEvent* event) override;

private:
    void refresh();
    void rebuildConditions();
    void syncCondition(int index);
    void refreshCount();

    SmartListForm& form_;
    SmartListMatchCounter& counter_;
    QLabel* title_;
    QLineEdit* nameField_;
    ChoiceStrip* icons_;
    ChoiceStrip* colors_;
    SegmentedPicker* matchMode_;
    QVBoxLayout* conditions_;
    std::vector<ConditionRow> rows_;
    QList<CriterionField> shownFields_;
    QAbstractButton* addCondition_;
    QLabel* count_;
    QPushButton* primary_;
    QPushButton* cancel_;
    QWidget* buttonRow_;
};
