/*
 * Lets the user choose history items to delete by type, by age and by missing file, and hands
 * their IDs to a callback. The controls store their choices and call refresh(), which works out
 * victimIDs_ anew from the list given at construction, so the number on the delete button is the
 * size of the set handed over. The answer about missing files comes later, after the first show,
 * and ends in refresh() too. Closing the sheet, setting the retention and deleting are wired up in
 * present(), not done by the controls themselves.
 */
#include "Marbletab/Views/Sheets/ClearHistoryPicker.h"

#include "Marbletab/Services/ClipboardManager.h"
#include "Marbletab/Themes/Theme.h"
#include "Marbletab/Utilities/SettingsKeys.h"
#include "Marbletab/Views/Common/DestructiveButton.h"
#include "Marbletab/Views/Common/TextStyle.h"
#include "Marbletab/Views/Common/ThemedContainer.h"
#include "Marbletab/Views/Common/WindowTitle.h"
#include "Marbletab/Views/Rows/RowPainter.h"
#include "Marbletab/Views/Sheets/SheetWidgets.h"
#include "Platform/UserDefaults.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {

QFont monospacedDigits()
{
    // The system's fixed-pitch face keeps the counts' digits in columns.
    return textStyleFont(TextStyle::body, true);
}

} // namespace

const QList<ClearHistoryPicker::BucketInfo>& ClearHistoryPicker::buckets()
{
    // Built once, so the reference stays valid. The order here is the order of the checkboxes.
    static const QList<BucketInfo> list{
        {Bucket::text, QStringLiteral("textformat"), QStringLiteral("Text"), contentTypes(Bucket::text)},
        {Bucket::links, QStringLiteral("link"), QStringLiteral("Links"), contentTypes(Bucket::links)},
        {Bucket::images, QStringLiteral("photo"), QStringLiteral("Images"), contentTypes(Bucket::images)},
        {Bucket::files, QStringLiteral("doc"), QStringLiteral("Files"), contentTypes(Bucket::files)},
    };
    return list;
}

ClearHistoryPicker::ClearHistoryPicker(ItemList unpinnedItems, MissingIDsProvider missingIDsProvider, OnClear onClear,
                                       OnCancel onCancel, AgePreset startPreset, QWidget* parent,
                                       std::function<QDateTime()> now)
    : QDialog(parent)
    , items_(std::move(unpinnedItems))
    , missingIDsProvider_(std::move(missingIDsProvider))
    , onClear_(std::move(onClear))
    , onCancel_(std::move(onCancel))
    , now_(std::move(now))
    , agePreset_(startPreset)
{
    // Counted once, since items_ is not changed later. The counts cover the whole list and do not
    // follow the age or missing-file choices.
    for (const auto& item : items_)
        for (const BucketInfo& info : buckets())
            if (info.types.contains(item->contentType()))
                ++typeCounts_[info.bucket];

    setWindowTitle(productWindowTitle(QStringLiteral("Clear History")));
    auto* column = new QVBoxLayout(this);
    column->setSpacing(14);
    column->setContentsMargins(20, 20, 20, 20);
    // The dialog keeps to its layout's size hint: it follows labels that grow or shrink and cannot
    // be resized by hand.
    column->setSizeConstraint(QLayout::SetFixedSize);
    column->addWidget(SheetWidgets::title(QStringLiteral("Clear History"), this));
    QLabel* explanation = SheetWidgets::caption(
        QStringLiteral("Choose what to delete. Saved items (in any group) are never deleted."), this, true);
    explanation->setFixedWidth(280);
    column->addWidget(explanation);

    auto* bucketList = new QVBoxLayout;
    bucketList->setSpacing(8);
    for (const BucketInfo& info : buckets()) {
        auto* line = new QHBoxLayout;
        line->setSpacing(8);
        auto* toggle = new QCheckBox(info.title, this);
        toggle->setProperty("symbol", info.symbol);
        connect(toggle, &QCheckBox::toggled, this, [this, bucket = info.bucket](bool on) {
            if (on)
                selected_.insert(bucket);
            else
                selected_.remove(bucket);
            refresh();
        });
        auto* count = new QLabel(QString::number(typeCounts_.value(info.bucket)), this);
        count->setFont(monospacedDigits());
        SheetWidgets::makeSecondary(count);
        line->addWidget(toggle);
        line->addStretch(1);
        line->addWidget(count);
        bucketList->addLayout(line);
        toggles_.insert(info.bucket, toggle);
        countLabels_.insert(info.bucket, count);
    }
    column->addLayout(bucketList);

    selectAllButton_ = new QPushButton(this);
    selectAllButton_->setFlat(true);
    selectAllButton_->setCursor(Qt::PointingHandCursor);
    // With auto-default on, this button would become the default while focused, and Return would
    // press it instead of the delete button.
    selectAllButton_->setAutoDefault(false);
    connect(selectAllButton_, &QPushButton::clicked, this, [this] {
        // Read before the loop, because each setChecked that changes a box runs its handler and
        // alters selected_. With two of the four boxes ticked, all is false and the loop ticks the
        // other two; with four ticked it clears them.
        const bool all = selected_.size() == buckets().size();
        for (QCheckBox* toggle : std::as_const(toggles_))
            toggle->setChecked(!all);
    });
    auto* selectAllLine = new QHBoxLayout;
    selectAllLine->addWidget(selectAllButton_);
    selectAllLine->addStretch(1);
    column->addLayout(selectAllLine);

    auto* ageLine = new QHBoxLayout;
    auto* ageLabel = new QLabel(QStringLiteral("Older than"), this);
    agePicker_ = new QComboBox(this);
    // The entries follow the order of allAgePresets, which lets the handler below turn an index
    // straight back into a preset.
    for (AgePreset preset : allAgePresets)
        agePicker_->addItem(title(preset), toString(preset));
    agePicker_->setCurrentIndex(int(std::find(allAgePresets.begin(), allAgePresets.end(), agePreset_) - allAgePresets.begin()));
    // Connected after the starting index is set: the handler calls refresh(), which uses buttons
    // that do not exist yet at this point.
    connect(agePicker_, &QComboBox::currentIndexChanged, this, [this](int index) {
        // An index of -1, which a combo box gives when nothing is selected, is clamped to the
        // first preset.
        agePreset_ = allAgePresets[std::size_t(std::clamp(index, 0, int(allAgePresets.size()) - 1))];
        refresh();
    });
    ageLabel->setBuddy(agePicker_);
    ageLine->addWidget(ageLabel);
    ageLine->addWidget(agePicker_, 1);
    column->addLayout(ageLine);

    missingToggle_ = new QCheckBox(this);
    connect(missingToggle_, &QCheckBox::toggled, this, [this](bool on) {
        includeMissing_ = on;
        refresh();
    });
    column->addWidget(missingToggle_);

    divider_ = SheetWidgets::divider(this);
    column->addWidget(divider_);

    auto* buttons = new QHBoxLayout;
    cancelButton_ = new QPushButton(QStringLiteral("Cancel"), this);
    cancelButton_->setAutoDefault(false);
    deleteButton_ = new QPushButton(this);
    deleteButton_->setDefault(true);
    buttons->addWidget(cancelButton_);
    buttons->addWidget(deleteButton_);
    buttons->addStretch(1);
    column->addLayout(buttons);
    connect(cancelButton_, &QPushButton::clicked, this, &ClearHistoryPicker::reject);
    // Leaves closing to the callback. The preset goes along with the IDs because the migration
    // case takes the retention from it.
    connect(deleteButton_, &QPushButton::clicked, this, [this] {
        if (!victimIDs_.isEmpty() && onClear_)
            onClear_(victimIDs_, agePreset_);
    });

    refreshColors();
    // Gives the select-all, missing-files and delete controls their first text and the last two
    // their enabled state, so it must come after all of them are made.
    refresh();
}

// The result is the union of the three choices, not what they have in common: ticking Text takes
// unpinned text items of whatever age, even when an age is chosen as well. Being a set, it holds
// an item once however many choices match it. If A is an unpinned text item, B an unpinned file,
// Text is ticked and both are reported missing, the result is A and B, a count of 2.
QSet<QUuid> ClearHistoryPicker::resolveVictimIDs(const ItemList& items, const QSet<ContentType>& selectedTypes,
                                                 const std::optional<QDateTime>& ageCutoff, bool includeMissing,
                                                 const QList<QUuid>& missingIDs)
{
    QSet<QUuid> victims;
    if (!selectedTypes.isEmpty())
        for (const auto& item : items)
            if (!item->isPinned() && selectedTypes.contains(item->contentType()))
                victims.insert(item->id());
    if (ageCutoff)
        for (const auto& item : ClipboardManager::itemsToSweep(items, *ageCutoff))
            victims.insert(item->id());
    if (includeMissing) {
        // The reported IDs come from outside and may name pinned items or ones not in this list,
        // so only IDs of unpinned items in the list are taken.
        QSet<QUuid> unsaved;
        for (const auto& item : items)
            if (!item->isPinned())
                unsaved.insert(item->id());
        for (const QUuid& id : missingIDs)
            if (unsaved.contains(id))
                victims.insert(id);
    }
    return victims;
}

QString ClearHistoryPicker::missingRowLabel(const std::optional<QList<QUuid>>& missingIDs)
{
    // No value means the answer has not come yet; an empty list means it came and named nothing.
    if (!missingIDs)
        return QStringLiteral("Checking for missing files…");
    if (missingIDs->isEmpty())
        return QStringLiteral("No entries with missing files");
    return QStringLiteral("Remove entries whose files are missing (%1)").arg(missingIDs->size());
}

// With no box ticked the set is empty, which resolveVictimIDs takes as no choice by type, not as
// all types.
QSet<ContentType> ClearHistoryPicker::selectedTypes() const
{
    QSet<ContentType> types;
    for (const BucketInfo& info : buckets())
        if (selected_.contains(info.bucket))
            types.unite(info.types);
    return types;
}

void ClearHistoryPicker::refresh()
{
    std::optional<QDateTime> cutoff;
    // A preset without seconds sets no cutoff, so age adds nothing. Otherwise the cutoff is
    // counted back from the present: 3600 seconds at 12:00 gives 11:00. It is taken afresh on each
    // refresh, and a click on delete uses the set from the last one.
    if (const std::optional<qint64> seconds = ageSeconds(agePreset_))
        cutoff = now_().addSecs(-*seconds);
    victimIDs_ = resolveVictimIDs(items_, selectedTypes(), cutoff, includeMissing_, missingIDs_.value_or(QList<QUuid>()));

    selectAllButton_->setText(selected_.size() == buckets().size() ? QStringLiteral("Deselect all")
                                                                   : QStringLiteral("Select all"));
    missingToggle_->setText(missingRowLabel(missingIDs_));
    // Stays disabled until an answer names at least one ID, so the user cannot tick it while the
    // check is running.
    missingToggle_->setEnabled(missingIDs_ && !missingIDs_->isEmpty());
    deleteButton_->setText(victimIDs_.isEmpty() ? QStringLiteral("Delete")
                                                : QStringLiteral("Delete %1").arg(victimIDs_.size()));
    deleteButton_->setEnabled(!victimIDs_.isEmpty());
}

bool ClearHistoryPicker::event(QEvent* event)
{
    // The icons and palettes hold fixed colours, so they are made again when the theme changes.
    // The event still goes on to QDialog.
    if (event->type() == ThemedContainer::themeChangeEvent())
        refreshColors();
    return QDialog::event(event);
}

void ClearHistoryPicker::paintEvent(QPaintEvent*)
{
    ThemedContainer::paintSurface(this);
}

void ClearHistoryPicker::refreshColors()
{
    const Theme& theme = ThemedContainer::theme(this);
    const qreal ratio = devicePixelRatioF();
    for (const BucketInfo& info : buckets()) {
        QCheckBox* toggle = toggles_.value(info.bucket);
        const QColor ink = palette().color(QPalette::WindowText);
        toggle->setIcon(QIcon(RowPainter::symbol(info.symbol, 16, ink, ratio)));
        toggle->setIconSize(QSize(16, 16));
    }
    // Starts from the button's own palette, so only the text colour changes.
    QPalette link = selectAllButton_->palette();
    link.setColor(QPalette::ButtonText, theme.accent.resolved());
    selectAllButton_->setPalette(link);
    SheetWidgets::setDividerColor(divider_, theme.hairline.resolved());
    DestructiveButton::tint(deleteButton_, theme.danger.resolved());
}

void ClearHistoryPicker::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The provider is asked at the first show only, even if the dialog is hidden and shown again.
    if (askedForMissing_ || !missingIDsProvider_)
        return;
    askedForMissing_ = true;
    // The answer may arrive after the picker has been deleted; the guarded pointer is null by then
    // and the answer is dropped.
    QPointer<ClearHistoryPicker> self(this);
    missingIDsProvider_([self](QList<QUuid> ids) {
        if (!self)
            return;
        self->missingIDs_ = std::move(ids);
        self->refresh();
    });
}

// Does not call QDialog::reject(), so Cancel and Escape only run the callback. The dialog closes
// because the one set in present() calls done(); a picker built directly must be given a callback
// that closes it.
void ClearHistoryPicker::reject()
{
    if (onCancel_)
        onCancel_();
}

ClearHistoryPicker::Dependencies ClearHistoryPicker::Dependencies::live()
{
    Dependencies d;
    d.unpinnedItems = [] {
        ItemList unpinned;
        for (const auto& item : ClipboardManager::shared().items())
            if (!item->isPinned())
                unpinned.push_back(item);
        return unpinned;
    };
    d.missingFileItemIDs = [](std::function<void(QList<QUuid>)> completion) {
        ClipboardManager::shared().missingFileItemIDs(std::move(completion));
    };
    // Returning no value means there is no message, so present() shows no toast.
    d.clearHistory = [](const QSet<QUuid>& ids) -> std::optional<QString> {
        ClipboardManager::shared().clearHistory(QList<QUuid>(ids.begin(), ids.end()));
        return std::nullopt;
    };
    // Does nothing unless the caller replaces it, and neither does refitOverlay below.
    d.showToast = [](const QString&) {};
    d.setRetentionDays = [](int days) { ClipboardManager::setRetentionDays(days, platform::UserDefaults::standard()); };
    d.armAutomaticCleanup = [] { SettingsKeys::historyCleanupArmed.write(platform::UserDefaults::standard(), true); };
    d.refitOverlay = [] {};
    d.now = [] { return QDateTime::currentDateTimeUtc(); };
    return d;
}

// Reading the prompt also uses it up: the flag is cleared before true is returned, so a second
// call returns false unless the flag has been set again.
bool ClearHistoryPicker::takeMigrationPrompt(platform::UserDefaults& defaults)
{
    if (!SettingsKeys::historyCleanupPromptPending.read(defaults))
        return false;
    SettingsKeys::historyCleanupPromptPending.write(defaults, false);
    return true;
}

ClearHistoryPicker* ClearHistoryPicker::present(QWidget* parent, bool migration, Dependencies dependencies)
{
    // The callbacks start out empty because they need the picker itself; they are filled in below,
    // before the sheet is shown.
    auto* picker = new ClearHistoryPicker(dependencies.unpinnedItems(), dependencies.missingFileItemIDs, {}, {},
                                          migration ? AgePreset::month : AgePreset::any, parent, dependencies.now);
    QPointer<ClearHistoryPicker> guard(picker);
    // Shared by both ways out, so the overlay is refitted after cancelling as well as after
    // deleting, and even if the picker is already gone.
    const auto close = [guard, refit = dependencies.refitOverlay](int result) {
        if (guard)
            guard->done(result);
        if (refit)
            refit();
    };
    picker->onCancel_ = [close] { close(QDialog::Rejected); };
    // The dependencies are captured by value, since the parameter is gone by the time the user
    // clicks.
    picker->onClear_ = [close, migration, dependencies](const QSet<QUuid>& ids, AgePreset preset) {
        close(QDialog::Accepted);
        if (migration) {
            // A preset without a number of days leaves the retention alone and cleanup unarmed.
            // Otherwise the days are written first, so that cleanup is armed with the chosen limit
            // in place.
            if (const std::optional<int> days = retentionDays(preset)) {
                dependencies.setRetentionDays(*days);
                dependencies.armAutomaticCleanup();
            }
        }
        if (const std::optional<QString> message = dependencies.clearHistory(ids); message && dependencies.showToast)
            dependencies.showToast(*message);
    };
    SheetWidgets::presentAsSheet(picker);
    return picker;
}
