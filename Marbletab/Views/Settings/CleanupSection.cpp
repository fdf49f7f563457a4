/*
 * Shows the cleanup switch and the age picker, and opens a confirmation sheet while the model has
 * a change pending. User input goes to model_, whose changed() signal runs refresh(), and that
 * sets the widgets from the model; the widgets hold no state of their own. refreshSheet() opens,
 * updates or closes the sheet to match model_.pending(), and the sheet's answer returns to the
 * model as confirm() or cancel().
 */
#include "Marbletab/Views/Settings/CleanupSection.h"

#include "Marbletab/Services/ClipboardManager.h"
#include "Marbletab/Views/Settings/RetentionChange.h"
#include "Marbletab/Views/Settings/RetentionNarrowingSheet.h"
#include "Marbletab/Views/Settings/SettingsHighlight.h"
#include "Marbletab/Views/Settings/SettingsSection.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

CleanupSection::CleanupSection(CleanupSectionModel::Dependencies dependencies, SettingsRouter& router, QWidget* parent)
    : QWidget(parent)
    , model_(std::move(dependencies))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* section = new SettingsSection(QStringLiteral("History Cleanup"), this);
    layout->addWidget(section);

    switch_ = new QCheckBox(QStringLiteral("Automatically clean up old history"), section->card());
    section->addRow(switch_);
    SettingsHighlight::attach(switch_, QStringLiteral("general.historyCleanupEnabled"), router);

    auto* row = new QWidget(section->card());
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(QStringLiteral("Keep unsaved items for:"), row);
    picker_ = new QComboBox(row);
    // The number of days is the item's data: it is what propose() receives and what refresh()
    // looks up.
    for (int days : RetentionSweep::choices())
        picker_->addItem(RetentionChange::retentionLabel(days), days);
    label->setBuddy(picker_);
    rowLayout->addWidget(label);
    rowLayout->addWidget(picker_);
    rowLayout->addStretch(1);
    section->addRow(row);
    SettingsHighlight::attach(picker_, QStringLiteral("general.historyRetention"), router);
    section->addCaption(QStringLiteral("When on, unsaved items older than the chosen age are removed from History "
                                       "automatically. Off keeps everything. Saved items are never removed."));

    connect(switch_, &QCheckBox::toggled, this, [this](bool on) { model_.setCleanupEnabled(on); });
    // activated fires only when the user picks an entry, so setCurrentIndex() in refresh() does
    // not come back here as a new proposal.
    connect(picker_, &QComboBox::activated, this, [this](int index) { model_.propose(picker_->itemData(index).toInt()); });
    connect(&model_, &CleanupSectionModel::changed, this, &CleanupSection::refresh);
    refresh();
}

CleanupSection::~CleanupSection()
{
    // Deleted while model_ still exists. Members are destroyed before QWidget deletes its
    // children, so a sheet left until then could signal a dead model.
    if (sheet_) {
        sheet_->disconnect(this);
        delete sheet_;
    }
}

void CleanupSection::refresh()
{
    {
        // toggled also fires on setChecked(), which would send the model its own value back.
        const QSignalBlocker blocker(switch_);
        switch_->setChecked(model_.cleanupEnabled());
    }
    picker_->setEnabled(model_.cleanupEnabled());
    // A window not offered (written outside the program) shows no selection.
    picker_->setCurrentIndex(picker_->findData(model_.shownDays()));
    refreshSheet();
}

void CleanupSection::refreshSheet()
{
    const auto& pending = model_.pending();
    if (!pending) {
        if (sheet_) {
            // Disconnected first, because closing a visible dialog emits rejected, and that would
            // call cancel() on a change already settled.
            sheet_->disconnect(this);
            sheet_->close();
            sheet_->deleteLater();
        }
        return;
    }
    // An open sheet is reused: a further change only replaces its text below.
    if (!sheet_) {
        sheet_ = new RetentionNarrowingSheet(this);
        sheet_->setAttribute(Qt::WA_DeleteOnClose);
        connect(sheet_, &QDialog::rejected, this, [this] { model_.cancel(); });
        connect(sheet_, &RetentionNarrowingSheet::confirmed, this, [this] { model_.confirm(); });
        // open() returns at once, so the answer arrives through the two connections above.
        sheet_->open();
    }
    sheet_->setContent(pending->message(), pending->confirmTitle());
}
