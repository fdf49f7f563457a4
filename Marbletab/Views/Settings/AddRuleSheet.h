#pragma once

#include "Marbletab/Views/Settings/RuleDraft.h"
#include "Marbletab/Views/Settings/SettingsSheet.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

// "Add Clipboard Rule": name, pattern, action and enabled switch. "Add" stays disabled while the
// name or the pattern is blank or the pattern does not compile; the reason shows under the field.
class AddRuleSheet : public SettingsSheet {
    Q_OBJECT
public:
    explicit AddRuleSheet(QWidget* parent = nullptr);

    RuleDraft draft() const;
    QLineEdit* nameField() const { return name_; }
    QLineEdit* patternField() const { return pattern_; }
    QLabel* patternErrorLabel() const { return patternError_; }
    QComboBox* actionPicker() const { return action_; }
    QCheckBox* enabledToggle() const { return enabled_; }

private:
    void refresh();

    QLineEdit* name_;
    QLineEdit* pattern_;
    QLabel* patternError_;
    QComboBox* action_;
    QCheckBox* enabled_;
};
