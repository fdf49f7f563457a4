/*
 * Shows the presets of the library and sends each edit, move and delete to it instead of changing
 * the list widget on its own. The library's presetsChanged signal then rebuilds all rows through
 * refresh() on a later turn of the event loop. A row number equals a position in
 * library_.presets() and may go stale with the next change, so actions that edit or delete hold
 * the preset itself by shared pointer.
 */
#include "Marbletab/Views/Settings/FormatPresetsSection.h"

#include "Marbletab/Persistence/SnippetManager.h"
#include "Marbletab/Views/Common/DestructiveMenu.h"
#include "Marbletab/Views/Settings/DraggableListRow.h"
#include "Marbletab/Views/Settings/PresetEditSheet.h"
#include "Marbletab/Views/Settings/SettingsHighlight.h"
#include "Marbletab/Views/Settings/SettingsSection.h"
#include "Marbletab/Views/Sheets/SheetWidgets.h"
#include "Platform/IconTheme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

FormatPresetsSection::FormatPresetsSection(SnippetManager& library, SettingsRouter& router, QWidget* parent)
    : QWidget(parent)
    , library_(library)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* section = new SettingsSection(QString(), this);
    QLabel* title = SheetWidgets::title(QStringLiteral("Format Presets"), section->card());
    section->addRow(title);
    SettingsHighlight::attach(title, QStringLiteral("presets.section"), router);
    section->addCaption(QStringLiteral("Named pipelines of text transforms. Apply one from a clipboard item's "
                                       "right-click menu (Format & Paste) to transform and paste in a single step. "
                                       "Hold Alt to copy the result without pasting."));
    list_ = new QListWidget(section->card());
    list_->setFixedHeight(160);
    list_->setDragDropMode(QAbstractItemView::InternalMove);
    list_->setDefaultDropAction(Qt::MoveAction);
    list_->setContextMenuPolicy(Qt::CustomContextMenu);
    list_->setAccessibleName(QStringLiteral("Format Presets"));
    section->addRow(list_);
    auto* actions = new QWidget(section->card());
    auto* actionsLayout = new QHBoxLayout(actions);
    actionsLayout->setContentsMargins(0, 0, 0, 0);
    actionsLayout->setSpacing(8);
    add_ = new QPushButton(platform::IconTheme::icon(QStringLiteral("plus")), QStringLiteral("Add Preset"), actions);
    SettingsHighlight::attach(add_, QStringLiteral("presets.addPreset"), router);
    empty_ = SheetWidgets::caption(QStringLiteral("No presets — add one to use Format & Paste."), actions);
    actionsLayout->addWidget(add_);
    actionsLayout->addWidget(empty_);
    actionsLayout->addStretch(1);
    section->addRow(actions);
    layout->addWidget(section);

    connect(add_, &QPushButton::clicked, this, [this] { openEditor(nullptr); });
    // `start` to `end` is inclusive, and `destination` is the row before which the block lands,
    // counted in the order before the move. Dragging the first of three rows to the end gives
    // start 0, end 0 and destination 3, hence movePresets({0}, 3).
    connect(list_->model(), &QAbstractItemModel::rowsMoved, this,
            [this](const QModelIndex&, int start, int end, const QModelIndex&, int destination) {
                QList<int> source;
                for (int i = start; i <= end; ++i)
                    source.push_back(i);
                // After the drop's own bookkeeping; the store's refetch rebuilds the list.
                QMetaObject::invokeMethod(this, [this, source, destination] {
                    library_.movePresets(source, destination);
                }, Qt::QueuedConnection);
            });
    connect(list_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        if (QListWidgetItem* item = list_->itemAt(at))
            rowMenu(list_->row(item))->popup(list_->viewport()->mapToGlobal(at));
    });
    for (const QKeySequence& keys : {QKeySequence(QKeySequence::Delete), QKeySequence(Qt::Key_Backspace)}) {
        // The widget context limits the keys to the time when the list itself has the focus, so
        // Backspace in a text field elsewhere deletes no preset. With no row selected, `rows` is
        // empty and nothing happens.
        auto* shortcut = new QShortcut(keys, list_, nullptr, nullptr, Qt::WidgetShortcut);
        connect(shortcut, &QShortcut::activated, this, [this] {
            QList<int> rows;
            for (const QModelIndex& index : list_->selectionModel()->selectedRows())
                rows.push_back(index.row());
            deletePresets(rows);
        });
    }
    // On the next turn: a menu or button that changed a preset must not be deleted in its signal.
    connect(&library_, &SnippetManager::presetsChanged, this, &FormatPresetsSection::refresh, Qt::QueuedConnection);
    // The first fill is a direct call, since the signal reports only later changes.
    refresh();
}

PresetEditSheet* FormatPresetsSection::editor() const
{
    return editor_;
}

void FormatPresetsSection::openEditor(const std::shared_ptr<FormatPreset>& preset)
{
    // One editor at a time: a request made while it is up is ignored, even for another preset. The
    // sheet deletes itself on closing, which clears the guarded pointer and lets the next request
    // through.
    if (editor_)
        return;
    editor_ = new PresetEditSheet(library_, preset, this);
    editor_->setAttribute(Qt::WA_DeleteOnClose);
    editor_->open();
}

QMenu* FormatPresetsSection::rowMenu(int index)
{
    const auto& presets = library_.presets();
    const int count = int(presets.size());
    // `index` must be a valid row, as at() throws otherwise. The shared pointer keeps the preset
    // alive for as long as the menu's actions exist.
    const std::shared_ptr<FormatPreset> preset = presets.at(size_t(index));
    auto* menu = new DestructiveMenu(this);
    // The menu frees itself when it closes, so a caller must not keep the returned pointer past
    // that. One that is never shown stays until this section is destroyed.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addAction(QStringLiteral("Edit…"), this, [this, preset] { openEditor(preset); });
    menu->addSeparator();
    menu->addAction(QStringLiteral("Move Up"), this, [this, index] { library_.movePresets({index}, index - 1); })
        ->setEnabled(index > 0);
    // Destinations are counted before the move, as with a drop. Moving row 1 down means placing it
    // before row 3, so it ends up as row 2; a destination of index + 1 would be the gap right
    // below it and leave it in place.
    menu->addAction(QStringLiteral("Move Down"), this, [this, index] { library_.movePresets({index}, index + 2); })
        ->setEnabled(index < count - 1);
    menu->addSeparator();
    QAction* remove = menu->addAction(QStringLiteral("Delete"), this, [this, preset] { library_.deletePreset(preset); });
    DestructiveMenu::markDestructive(remove);
    return menu;
}

void FormatPresetsSection::deletePresets(const QList<int>& positions)
{
    // Resolved before anything is deleted, then deleted in ascending position order.
    QList<int> sorted = positions;
    std::sort(sorted.begin(), sorted.end());
    std::vector<std::shared_ptr<FormatPreset>> doomed;
    // Positions outside the list are skipped. For presets A, B, C, D and positions {3, 1} this
    // collects B, then D. Deleting by number instead would go wrong after B, when D has moved to
    // position 2.
    for (int position : sorted) {
        if (position >= 0 && size_t(position) < library_.presets().size())
            doomed.push_back(library_.presets()[size_t(position)]);
    }
    for (const auto& preset : doomed)
        library_.deletePreset(preset);
}

void FormatPresetsSection::refresh()
{
    // Drops the selection along with the rows and their widgets, so each rebuild starts with
    // nothing selected.
    list_->clear();
    for (const auto& preset : library_.presets()) {
        auto* texts = new QWidget;
        auto* lines = new QVBoxLayout(texts);
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(4);
        auto* name = new QLabel(preset->name(), texts);
        // Keeps a name that contains markup from being rendered as rich text.
        name->setTextFormat(Qt::PlainText);
        lines->addWidget(name);
        lines->addWidget(SheetWidgets::caption(preset->summary(), texts));
        // Constructing the row also appends it to list_ and takes over `texts`, which has no
        // parent until then.
        auto* row = new DraggableListRow(texts, QStringLiteral("pencil"), QStringLiteral("Edit preset"), list_);
        connect(row->button(), &QToolButton::clicked, this, [this, preset] { openEditor(preset); });
    }
    empty_->setVisible(library_.presets().empty());
}
