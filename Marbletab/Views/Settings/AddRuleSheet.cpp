/*
 * Collects the fields of a new clipboard rule and lets the user confirm only while they make a
 * rule that can be added. Each edit of the name or pattern runs refresh(), which reads the widgets
 * into a RuleDraft through draft() and takes both the error text and the button state from it. The
 * widgets themselves are the only state, so draft() gives the current input at any time.
 */
#include "Marbletab/Views/Settings/AddRuleSheet.h"

#include "Marbletab/Views/Common/ThemedContainer.h"
#include "Marbletab/Views/Sheets/SheetWidgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

AddRuleSheet::AddRuleSheet(QWidget* parent)
    : SettingsSheet(QStringLiteral("Add Clipboard Rule"), QStringLiteral("Add"), 420, parent)
{
    auto* fields = new QFormLayout;
    name_ = new QLineEdit(this);
    pattern_ = new QLineEdit(this);
    pattern_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    patternError_ = SheetWidgets::caption(QString(), this, true);
    action_ = new QComboBox(this);
    // The action's number is stored as item data, and draft() casts it back, so titles and their
    // order can change freely.
    for (ClipboardRule::RuleAction action : RuleDraft::offeredActions())
        action_->addItem(RuleDraft::actionTitle(action), QVariant::fromValue(int(action)));
    enabled_ = new QCheckBox(QStringLiteral("Enabled"), this);
    enabled_->setChecked(true);
    fields->addRow(QStringLiteral("Name"), name_);
    fields->addRow(QStringLiteral("Pattern (regex)"), pattern_);
    fields->addRow(QString(), patternError_);
    fields->addRow(QStringLiteral("Action"), action_);
    fields->addRow(QString(), enabled_);
    form()->addLayout(fields);

    finishForm(name_, enabled_);
    connect(name_, &QLineEdit::textChanged, this, &AddRuleSheet::refresh);
    connect(pattern_, &QLineEdit::textChanged, this, &AddRuleSheet::refresh);
    // Nothing has been typed yet, so no textChanged signal has set the button and the error label.
    refresh();
}

RuleDraft AddRuleSheet::draft() const
{
    RuleDraft draft;
    draft.name = name_->text();
    draft.pattern = pattern_->text();
    draft.action = ClipboardRule::RuleAction(action_->currentData().toInt());
    draft.enabled = enabled_->isChecked();
    return draft;
}

void AddRuleSheet::refresh()
{
    const RuleDraft current = draft();
    const QString error = current.patternError();
    patternError_->setText(error);
    // Hidden when there is no error, so the empty label does not show.
    patternError_->setVisible(!error.isEmpty());
    patternError_->setStyleSheet(
        QStringLiteral("color: %1").arg(ThemedContainer::theme(this).danger.resolved().name(QColor::HexRgb)));
    confirmButton()->setEnabled(current.canAdd());
}
