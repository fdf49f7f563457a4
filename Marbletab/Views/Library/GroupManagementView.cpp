/*
 * Builds the window's widgets once in the constructor and then keeps them up to date: edits and
 * clicks go to the model, whose `changed` signal, like the store's signals, leads back to
 * refresh(). The group list is drawn by a delegate, except for rows being renamed or asked about,
 * which carry real widgets from makeActiveRow(). `activeRows_` remembers which rows have such a
 * widget and in which mode, so that refreshRows() can keep, drop or make widgets by comparison.
 * Groups are matched by id, since row numbers shift when the store's list changes.
 */
#include "Marbletab/Views/Library/GroupManagementView.h"

#include "Marbletab/Persistence/SnippetManager.h"
#include "Marbletab/Themes/SymbolImage.h"
#include "Marbletab/Views/Common/AdaptiveGlassButton.h"
#include "Marbletab/Views/Common/DestructiveButton.h"
#include "Marbletab/Views/Common/FittingScrollArea.h"
#include "Marbletab/Views/Common/Mnemonics.h"
#include "Marbletab/Views/Common/TextStyle.h"
#include "Marbletab/Views/Common/ThemedContainer.h"
#include "Marbletab/Views/Library/ChoiceStrip.h"
#include "Marbletab/Views/Library/LibraryChoices.h"
#include "Marbletab/Views/Library/LibraryRowDelegate.h"
#include "Marbletab/Views/Library/LibraryRowModel.h"
#include "Marbletab/Views/Library/LibraryWidgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kSpacing = 14;

} // namespace

GroupManagementView::GroupManagementView(GroupManagementModel& model, bool focusNewGroup, QWidget* parent)
    : QWidget(parent)
    , model_(model)
    , focusNewGroup_(focusNewGroup)
{
    // Wider only by a scroll bar, when a short screen makes the groups and the form scroll.
    setMinimumWidth(kWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(kSpacing);
    column->addWidget(LibraryWidgets::title(QStringLiteral("Manage Groups"), this));
    // On a short screen the groups and the new group's form scroll; Done stays in sight.
    auto* body = new QWidget(this);
    auto* bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(0, 0, 0, 0);
    bodyColumn->setSpacing(kSpacing);

    rows_ = new LibraryRowModel(this);
    list_ = LibraryWidgets::rowList(rows_, this);
    delegate_ = new LibraryRowDelegate(*rows_, list_);
    list_->setItemDelegate(delegate_);
    list_->setAccessibleName(QStringLiteral("Groups"));
    bodyColumn->addWidget(list_);
    // The delegate knows only row numbers, so the group is looked up at the click; if it has gone
    // from the store meanwhile, the click does nothing.
    connect(delegate_, &LibraryRowDelegate::buttonClicked, this, [this](int row, LibraryRowDelegate::Button button) {
        const auto group = groupAt(row);
        if (!group)
            return;
        if (button == LibraryRowDelegate::Button::edit)
            model_.beginRename(group);
        else
            model_.askToDelete(group);
    });
    bodyColumn->addWidget(LibraryWidgets::divider(this));

    // The form's widgets are created with the view as parent and move under `body` when this
    // layout is added to its column; that is what makes them scroll with the list.
    auto* form = new QVBoxLayout;
    form->setSpacing(8);
    auto* heading = new QLabel(QStringLiteral("New Group"), this);
    heading->setFont(textStyleFont(TextStyle::headline));
    form->addWidget(heading);
    pendingRow_ = new QWidget(this);
    auto* pending = new QHBoxLayout(pendingRow_);
    pending->setContentsMargins(0, 0, 0, 0);
    pending->setSpacing(4);
    pendingIcon_ = new QLabel(pendingRow_);
    pendingText_ = LibraryWidgets::caption(QString(), pendingRow_);
    pending->addWidget(pendingIcon_);
    pending->addWidget(pendingText_, 1);
    form->addWidget(pendingRow_);
    auto* nameRow = new QHBoxLayout;
    nameField_ = new QLineEdit(this);
    nameField_->setPlaceholderText(QStringLiteral("Group name"));
    nameField_->setAccessibleName(QStringLiteral("Group name"));
    // `textEdited` reports typing only, not setText(), so refresh() can write the model's name
    // into the field without that coming back as an edit.
    connect(nameField_, &QLineEdit::textEdited, &model_, &GroupManagementModel::setNewName);
    connect(nameField_, &QLineEdit::returnPressed, &model_, &GroupManagementModel::addGroup);
    nameRow->addWidget(nameField_, 1);
    addButton_ = new ProminentButton(QString(), this);
    // Inside a dialog an auto-default button takes over the default role while it has focus;
    // turned off, that role stays with Done.
    addButton_->setAutoDefault(false);
    connect(addButton_, &QPushButton::clicked, &model_, &GroupManagementModel::addGroup);
    nameRow->addWidget(addButton_);
    form->addLayout(nameRow);
    icons_ = new ChoiceStrip(ChoiceStrip::Kind::icons, LibraryChoices::iconChoices(), this);
    connect(icons_, &ChoiceStrip::picked, &model_, &GroupManagementModel::setNewIcon);
    form->addWidget(icons_);
    colors_ = new ChoiceStrip(ChoiceStrip::Kind::colors, LibraryChoices::colorChoices(), this);
    connect(colors_, &ChoiceStrip::picked, &model_, &GroupManagementModel::setNewColor);
    form->addWidget(colors_);
    bodyColumn->addLayout(form);
    column->addWidget(new FittingScrollArea(body, this));

    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    doneButton_ = new QPushButton(QStringLiteral("Done"), this);
    doneButton_->setDefault(true);
    // `onDismiss` is read at the click, so the owner may set or replace it after the view has been
    // built.
    connect(doneButton_, &QPushButton::clicked, this, [this] {
        if (model_.onDismiss)
            model_.onDismiss();
    });
    bottom->addWidget(doneButton_);
    column->addLayout(bottom);

    // One slot serves the model and the store alike. It rereads everything, so the signals may
    // come in any order or several times for one action.
    connect(&model_, &GroupManagementModel::changed, this, &GroupManagementView::refresh);
    SnippetManager* snippets = &model_.snippets();
    connect(snippets, &SnippetManager::collectionsChanged, this, &GroupManagementView::refresh);
    connect(snippets, &SnippetManager::changed, this, &GroupManagementView::refresh);
    // The widgets above were made without their changing texts, icons and rows; this first call
    // fills them in.
    refresh();
}

QWidget* GroupManagementView::activeRowWidget(GroupManagementModel::RowMode mode) const
{
    // The model holds one id for renaming and one for deleting, so a mode has at most one row and
    // the first match is the answer. The row is found by id because its number may have changed
    // since the widget was made.
    for (const auto& [id, rowMode] : activeRows_) {
        if (rowMode == mode)
            return list_->indexWidget(rows_->index(rows_->indexOf(id)));
    }
    return nullptr;
}

void GroupManagementView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (focusNewGroup_)
        nameField_->setFocus(Qt::OtherFocusReason);
}

void GroupManagementView::paintEvent(QPaintEvent*)
{
    ThemedContainer::paintSurface(this);
}

bool GroupManagementView::event(QEvent* event)
{
    // Emptying `activeRows_` makes refreshRows() treat the active rows as new and build their
    // widgets in the new colours. A half-typed name survives, because each edit went to the model
    // and the new field starts from renameText().
    if (event->type() == ThemedContainer::themeChangeEvent()) {
        // The active rows' widgets draw their own colours: they are made again.
        for (const auto& [id, mode] : std::exchange(activeRows_, {}))
            list_->setIndexWidget(rows_->index(rows_->indexOf(id)), nullptr);
        refresh();
    }
    return QWidget::event(event);
}

void GroupManagementView::refresh()
{
    const Theme& theme = ThemedContainer::theme(this);
    const int pendingCount = model_.pendingAddCount();
    pendingRow_->setVisible(pendingCount > 0);
    pendingText_->setText(model_.pendingLabel());
    // Drawn again at each refresh, so the icon follows the theme's colour and the screen's pixel
    // ratio.
    pendingIcon_->setPixmap(SymbolImage::tinted(QStringLiteral("tray.and.arrow.down"), QSize(12, 12),
                                                theme.textSecondary.resolved(), devicePixelRatioF()));
    // While the user types, the model already holds the field's text. Calling setText() anyway
    // would throw the cursor to the end after each letter typed in the middle. The texts differ
    // when the model changed the name itself, as when addGroup() clears it.
    if (nameField_->text() != model_.newName())
        nameField_->setText(model_.newName());
    // A button takes "&" as the mark of a shortcut letter, so "Create & Add" has to be passed as
    // literal text.
    addButton_->setText(Mnemonics::literal(model_.addButtonTitle()));
    addButton_->setEnabled(model_.canAddGroup());
    icons_->setChosen(model_.newIcon());
    colors_->setChosen(model_.newColor());
    refreshRows();
}

void GroupManagementView::refreshRows()
{
    const Theme& theme = ThemedContainer::theme(this);
    const QColor accent = theme.accent.resolved();
    std::vector<LibraryRowModel::Row> rows;
    // `active` and `activeGroups` are filled together and share their index: the first is compared
    // with `activeRows_`, the second hands the group to makeActiveRow().
    std::vector<std::pair<QUuid, GroupManagementModel::RowMode>> active;
    std::vector<GroupManagementModel::GroupPtr> activeGroups;
    for (const auto& group : model_.groups()) {
        LibraryRowModel::Row row;
        row.id = group->id();
        row.icon = group->icon();
        row.tint = LibraryChoices::color(group->color(), accent);
        row.title = group->name();
        row.tag = group->isSystem() ? QStringLiteral("Default") : QString();
        row.count = QString::number(group->itemIDs().size());
        // False for a row in another mode too, so the delegate's buttons do not show beside those
        // of the row's widget.
        row.hasButtons = model_.showsRowButtons(*group);
        row.editHelp = QStringLiteral("Rename");
        row.deleteHelp = QStringLiteral("Delete group \u2014 keep its items (\u2192 Saved) or delete them too");
        const GroupManagementModel::RowMode mode = model_.rowMode(*group);
        if (mode != GroupManagementModel::RowMode::normal) {
            // Has to match what makeActiveRow() lays out: one line for the rename field and its
            // buttons, two for the delete question below the group's name. A change there needs a
            // change here.
            row.activeLines = mode == GroupManagementModel::RowMode::renaming ? 1 : 2;
            active.emplace_back(group->id(), mode);
            activeGroups.push_back(group);
        }
        rows.push_back(std::move(row));
    }
    // Widgets of rows that left their mode go before the rows change under them.
    for (const auto& entry : activeRows_) {
        // Id and mode are compared together. A row going from the delete question to renaming thus
        // counts as having left: its old widget goes here, and the loop below makes the new one.
        if (std::find(active.begin(), active.end(), entry) != active.end())
            continue;
        if (QWidget* old = list_->indexWidget(rows_->index(rows_->indexOf(entry.first)))) {
            // The view deletes a removed index widget later, from the event loop, so it is hidden
            // now to leave the screen at once. The late deletion also matters because this often
            // runs inside a click on one of that widget's own buttons.
            old->hide();
            list_->setIndexWidget(rows_->index(rows_->indexOf(entry.first)), nullptr);
        }
    }
    rows_->setRows(std::move(rows));
    // New active rows get their widget; so do rows whose widget a reset of the rows dropped.
    for (size_t i = 0; i < active.size(); ++i) {
        const QModelIndex index = rows_->index(rows_->indexOf(active[i].first));
        // A row that stays in its mode keeps its widget, so a refresh caused by something else
        // does not disturb the cursor or the focus in a rename field.
        const bool isNew = std::find(activeRows_.begin(), activeRows_.end(), active[i]) == activeRows_.end();
        if (isNew || !list_->indexWidget(index))
            list_->setIndexWidget(index, makeActiveRow(activeGroups[i], active[i].second));
    }
    // Replaced only after both loops, which need the previous entries to tell what left and what
    // is new.
    activeRows_ = std::move(active);
    LibraryWidgets::fitRowList(list_, 150, 260);
}

QWidget* GroupManagementView::makeActiveRow(const GroupManagementModel::GroupPtr& group,
                                            GroupManagementModel::RowMode mode)
{
    const Theme& theme = ThemedContainer::theme(this);
    // Made without a parent: setIndexWidget() puts it into the list, which owns it from then on.
    auto* widget = new QWidget;
    auto* column = new QVBoxLayout(widget);
    column->setContentsMargins(LibraryRowDelegate::kHorizontalPadding, LibraryRowDelegate::kVerticalPadding,
                               LibraryRowDelegate::kHorizontalPadding, LibraryRowDelegate::kVerticalPadding);
    column->setSpacing(8);
    auto* main = new QHBoxLayout;
    main->setSpacing(10);
    main->addWidget(LibraryWidgets::rowIcon(group->icon(), LibraryChoices::color(group->color(), theme.accent.resolved()),
                                            widget));
    // The buttons hold the group weakly, so an open row does not keep a deleted group alive. Once
    // it is gone, lock() gives null and Save, Keep or Delete Items does nothing.
    std::weak_ptr<ClipboardCollection> weak = group;
    if (mode == GroupManagementModel::RowMode::renaming) {
        auto* field = new QLineEdit(model_.renameText(), widget);
        field->setPlaceholderText(QStringLiteral("Name"));
        field->setAccessibleName(QStringLiteral("Name"));
        // Each edit is stored in the model without a `changed` signal, so typing does not refresh
        // the window, yet commitRename() finds the latest text whether Return or Save ends the
        // rename.
        connect(field, &QLineEdit::textEdited, &model_, &GroupManagementModel::setRenameText);
        const auto commit = [this, weak] {
            if (const auto target = weak.lock())
                model_.commitRename(target);
        };
        connect(field, &QLineEdit::returnPressed, this, commit);
        main->addWidget(field, 1);
        auto* save = LibraryWidgets::button(QStringLiteral("Save"), widget);
        connect(save, &QPushButton::clicked, this, commit);
        auto* cancel = LibraryWidgets::button(QStringLiteral("Cancel"), widget);
        connect(cancel, &QPushButton::clicked, &model_, &GroupManagementModel::cancelRename);
        main->addWidget(save);
        main->addWidget(cancel);
        column->addLayout(main);
        // The field is not in the list yet, so the focus request waits for the event loop, by
        // which time setIndexWidget() has placed it. With the field as context, the call is
        // dropped if the field is deleted first.
        QMetaObject::invokeMethod(field, [field] { field->setFocus(Qt::OtherFocusReason); }, Qt::QueuedConnection);
        return widget;
    }
    main->addWidget(LibraryWidgets::plainLabel(group->name(), TextStyle::body, widget), 1);
    auto* count = LibraryWidgets::caption(QString::number(group->itemIDs().size()), widget);
    main->addWidget(count);
    column->addLayout(main);
    auto* confirm = new QHBoxLayout;
    confirm->setSpacing(8);
    confirm->addWidget(LibraryWidgets::caption(QStringLiteral("Delete group?"), widget));
    confirm->addStretch(1);
    auto* keep = LibraryWidgets::button(QStringLiteral("Keep \u2192 Saved"), widget);
    keep->setToolTip(QStringLiteral("Delete the group; move its items into Saved so they're kept"));
    auto* remove = LibraryWidgets::button(QStringLiteral("Delete Items"), widget);
    remove->setToolTip(QStringLiteral("Delete the group and its items"));
    DestructiveButton::tint(remove, theme.danger.resolved());
    auto* cancel = LibraryWidgets::button(QStringLiteral("Cancel"), widget);
    // Both answers run the same deletion and differ in the flag alone: true moves the items into
    // Saved, false deletes them with the group.
    connect(keep, &QPushButton::clicked, this, [this, weak] {
        if (const auto target = weak.lock())
            model_.confirmDelete(target, true);
    });
    connect(remove, &QPushButton::clicked, this, [this, weak] {
        if (const auto target = weak.lock())
            model_.confirmDelete(target, false);
    });
    connect(cancel, &QPushButton::clicked, &model_, &GroupManagementModel::cancelDelete);
    confirm->addWidget(keep);
    confirm->addWidget(remove);
    confirm->addWidget(cancel);
    column->addLayout(confirm);
    return widget;
}

GroupManagementModel::GroupPtr GroupManagementView::groupAt(int row) const
{
    if (row < 0 || row >= rows_->rowCount())
        return nullptr;
    // Goes from row to id to group instead of using the row as an index into groups(), as the
    // store's list may have changed since the rows were last set.
    const QUuid id = rows_->row(row).id;
    for (const auto& group : model_.groups()) {
        if (group->id() == id)
            return group;
    }
    return nullptr;
}
