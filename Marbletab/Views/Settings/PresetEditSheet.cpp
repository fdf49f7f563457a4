/*
 * Shows a PresetDraft as a form and turns user actions into changes of that draft. Changes to the
 * steps follow one path: alter the draft, then call rebuild(), which recreates the list rows from
 * it and refreshes the preview. The draft, not the list widget, therefore decides the step order.
 * Name edits go straight to the draft and decide whether the confirm button is enabled. save()
 * closes the sheet only when the draft was stored.
 */
#include "Marbletab/Views/Settings/PresetEditSheet.h"

#include "Marbletab/Views/Common/DestructiveMenu.h"
#include "Marbletab/Views/Common/Mnemonics.h"
#include "Marbletab/Views/Settings/DraggableListRow.h"
#include "Marbletab/Views/Sheets/SheetWidgets.h"

#include <QFontDatabase>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>

// The base class is initialised first, so the title can still test `preset` before draft_ moves it
// away. The library is kept by reference and must outlive the sheet.
PresetEditSheet::PresetEditSheet(SnippetManager& library, std::shared_ptr<FormatPreset> preset, QWidget* parent)
    : SettingsSheet(preset ? QStringLiteral("Edit Format Preset") : QStringLiteral("Add Format Preset"),
                    QStringLiteral("Save"), 460, parent)
    , library_(library)
    , draft_(std::move(preset))
{
    auto* nameRow = new QFormLayout;
    name_ = new QLineEdit(draft_.name(), this);
    nameRow->addRow(QStringLiteral("Name"), name_);
    form()->addLayout(nameRow);

    form()->addWidget(SheetWidgets::title(QStringLiteral("Steps (applied top to bottom)"), this));
    empty_ = SheetWidgets::caption(QStringLiteral("No steps — pastes the text unchanged."), this);
    form()->addWidget(empty_);
    steps_ = new QListWidget(this);
    steps_->setFixedHeight(120);
    steps_->setDragDropMode(QAbstractItemView::InternalMove);
    steps_->setDefaultDropAction(Qt::MoveAction);
    steps_->setContextMenuPolicy(Qt::CustomContextMenu);
    steps_->setAccessibleName(QStringLiteral("Steps"));
    form()->addWidget(steps_);
    addStep_ = new QToolButton(this);
    addStep_->setText(QStringLiteral("Add Step"));
    addStep_->setPopupMode(QToolButton::InstantPopup);
    auto* choices = new QMenu(addStep_);
    for (TransformStep step : transformStepEditorChoices)
        choices->addAction(Mnemonics::literal(displayName(step)), this, [this, step] { addStep(step); });
    addStep_->setMenu(choices);
    form()->addWidget(addStep_);

    form()->addWidget(SheetWidgets::title(QStringLiteral("Preview"), this));
    preview_ = new QLabel(this);
    preview_->setTextFormat(Qt::PlainText);
    preview_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    preview_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    preview_->setWordWrap(true);
    form()->addWidget(preview_);
    form()->addWidget(SheetWidgets::caption(QStringLiteral("Sample input: \"  Hello   World Example ⏎\""), this));

    finishForm(name_, addStep_);
    connect(name_, &QLineEdit::textChanged, this, [this](const QString& text) {
        draft_.setName(text);
        confirmButton()->setEnabled(draft_.canSave());
    });
    // Carries a drag in the list over to the draft. `start` and `end` are both inclusive, and
    // `destination` counts in the order before the move, as PresetDraft::move() expects: dragging
    // row 0 below row 1 reports 0, 0 and 2.
    connect(steps_->model(), &QAbstractItemModel::rowsMoved, this,
            [this](const QModelIndex&, int start, int end, const QModelIndex&, int destination) {
                QList<int> source;
                for (int i = start; i <= end; ++i)
                    source.push_back(i);
                // After the drop's own bookkeeping: the list is rebuilt from the draft.
                QMetaObject::invokeMethod(this, [this, source, destination] {
                    draft_.move(source, destination);
                    rebuild();
                }, Qt::QueuedConnection);
            });
    connect(steps_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        if (QListWidgetItem* item = steps_->itemAt(at))
            rowMenu(steps_->row(item))->popup(steps_->viewport()->mapToGlobal(at));
    });
    connect(this, &SettingsSheet::confirmRequested, this, &PresetEditSheet::save);
    // textChanged is not sent for the text the field began with, so the starting state is set
    // here. A new preset has an empty name and starts with the button disabled.
    confirmButton()->setEnabled(draft_.canSave());
    rebuild();
}

QMenu* PresetEditSheet::rowMenu(int index)
{
    auto* menu = new DestructiveMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // Remove goes by row id, while the two moves go by index. For an index out of range value()
    // yields a default row, whose null id matches no row, since append() gives each one a fresh
    // id.
    const QUuid id = draft_.rows().value(index).id;
    QAction* up = menu->addAction(QStringLiteral("Move Up"), this, [this, index] {
        draft_.moveUp(index);
        rebuild();
    });
    up->setEnabled(index > 0);
    QAction* down = menu->addAction(QStringLiteral("Move Down"), this, [this, index] {
        draft_.moveDown(index);
        rebuild();
    });
    down->setEnabled(index + 1 < draft_.rows().size());
    menu->addSeparator();
    QAction* remove = menu->addAction(QStringLiteral("Remove"), this, [this, id] {
        draft_.remove(id);
        rebuild();
    });
    DestructiveMenu::markDestructive(remove);
    return menu;
}

void PresetEditSheet::addStep(TransformStep step)
{
    draft_.append(step);
    rebuild();
}

void PresetEditSheet::save()
{
    if (!draft_.save(library_))
        return;
    accept();
}

void PresetEditSheet::rebuild()
{
    // The rows are all recreated, so no pointer to a row's widget or button may be kept across
    // this call.
    steps_->clear();
    for (const PresetDraft::Row& row : draft_.rows()) {
        auto* rowView = new DraggableListRow(new QLabel(displayName(row.step)), QStringLiteral("minus.circle"),
                                             QStringLiteral("Remove step"), steps_);
        const QUuid id = row.id;
        connect(rowView->button(), &QToolButton::clicked, this, [this, id] {
            // Deferred: the button is deleted with its row.
            QMetaObject::invokeMethod(this, [this, id] {
                draft_.remove(id);
                rebuild();
            }, Qt::QueuedConnection);
        });
    }
    // The caption and the list take each other's place, so an empty list box is not shown.
    const bool empty = draft_.rows().isEmpty();
    empty_->setVisible(empty);
    steps_->setVisible(!empty);
    refreshPreview();
}

void PresetEditSheet::refreshPreview()
{
    const QString preview = draft_.preview();
    // Only a result with no characters at all is replaced. One made of spaces is shown as it is.
    preview_->setText(preview.isEmpty() ? QStringLiteral("(empty)") : preview);
}
