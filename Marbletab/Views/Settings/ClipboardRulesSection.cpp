/*
 * Shows the store's rules as rows with a switch and adds new ones through a sheet. A switch
 * changes its rule and hands it to the library, whose rulesChanged signal then rebuilds the list
 * through refresh(). A new rule goes from the sheet's confirmRequested to commit() and on to
 * addRule(), with no direct change to the list. Rows are not patched in place, so what they show
 * comes from the store at each rebuild.
 */
#include "Marbletab/Views/Settings/ClipboardRulesSection.h"

#include "Marbletab/Persistence/SnippetManager.h"
#include "Marbletab/Views/Common/PlainToolTip.h"
#include "Marbletab/Views/Settings/AddRuleSheet.h"
#include "Marbletab/Views/Settings/RuleDraft.h"
#include "Marbletab/Views/Settings/SettingsHighlight.h"
#include "Marbletab/Views/Settings/SettingsSection.h"
#include "Marbletab/Views/Sheets/SheetWidgets.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A rule's row: its switch, its name and its stored action.
QWidget* ruleRow(const std::shared_ptr<ClipboardRule>& rule, SnippetManager& library, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(6, 3, 6, 3);
    auto* toggle = new QCheckBox(row);
    // Set before toggled is connected, so filling the row does not write the rule back to the
    // store.
    toggle->setChecked(rule->isEnabled());
    toggle->setAccessibleName(rule->name());
    toggle->setToolTip(plainToolTip(QStringLiteral("Apply “%1” to new copies").arg(rule->name())));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    // A name as typed, never read as markup.
    auto* name = new QLabel(rule->name(), row);
    name->setTextFormat(Qt::PlainText);
    texts->addWidget(name);
    texts->addWidget(SheetWidgets::caption(RuleDraft::shownAction(rule->actionRaw()), row));
    layout->addWidget(toggle);
    layout->addLayout(texts, 1);
    // The lambda shares ownership of the rule, which stays alive as long as the row; library is
    // held by reference and must outlive it.
    QObject::connect(toggle, &QCheckBox::toggled, row, [rule, &library](bool on) {
        rule->setIsEnabled(on);
        // Saves and refetches, which rebuilds the list.
        library.updateRule(rule);
    });
    return row;
}

} // namespace

ClipboardRulesSection::ClipboardRulesSection(SnippetManager& library, SettingsRouter& router, QWidget* parent)
    : QWidget(parent)
    , library_(library)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* section = new SettingsSection(QStringLiteral("Clipboard Rules"), this);
    SettingsHighlight::attach(section->header(), QStringLiteral("advanced.clipboardRules"), router);
    section->addCaption(QStringLiteral("Automatically format or filter clipboard content"));
    list_ = new QListWidget(section->card());
    list_->setFixedHeight(120);
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setAccessibleName(QStringLiteral("Clipboard Rules"));
    section->addRow(list_);
    add_ = new QPushButton(QStringLiteral("Add Rule"), section->card());
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(add_);
    buttons->addStretch(1);
    auto* buttonRow = new QWidget(section->card());
    buttonRow->setLayout(buttons);
    buttons->setContentsMargins(0, 0, 0, 0);
    section->addRow(buttonRow);
    SettingsHighlight::attach(add_, QStringLiteral("advanced.addRule"), router);
    layout->addWidget(section);

    connect(add_, &QPushButton::clicked, this, &ClipboardRulesSection::openAddRuleSheet);
    // On the next turn: a switch that changed a rule must not be deleted inside its own signal.
    connect(&library_, &SnippetManager::rulesChanged, this, &ClipboardRulesSection::refresh, Qt::QueuedConnection);
    // First fill; the signal above reports later changes.
    refresh();
}

AddRuleSheet* ClipboardRulesSection::sheet() const
{
    return sheet_;
}

void ClipboardRulesSection::openAddRuleSheet()
{
    // sheet_ turns null once the closed sheet is deleted, so a second request while one is up
    // opens nothing.
    if (sheet_)
        return;
    // A sheet closes only by Cancel or by adding, so each opening starts on an empty form.
    sheet_ = new AddRuleSheet(this);
    sheet_->setAttribute(Qt::WA_DeleteOnClose);
    connect(sheet_, &SettingsSheet::confirmRequested, this, &ClipboardRulesSection::commit);
    sheet_->open();
}

void ClipboardRulesSection::commit()
{
    // A draft that cannot be added leaves the sheet open with its input; otherwise the rule is
    // handed over before the sheet closes.
    const RuleDraft draft = sheet_->draft();
    if (!draft.canAdd())
        return;
    library_.addRule(draft.makeRule());
    sheet_->accept();
}

void ClipboardRulesSection::refresh()
{
    // Removes the items together with their row widgets, which is why the rebuild must not run
    // inside a row's own signal.
    list_->clear();
    for (const auto& rule : library_.rules()) {
        auto* item = new QListWidgetItem(list_);
        QWidget* row = ruleRow(rule, library_, list_);
        // An item does not take its height from the widget placed on it, so the row's hint is
        // passed on.
        item->setSizeHint(row->sizeHint());
        list_->setItemWidget(item, row);
    }
}
