/*
 * Builds a dialog that stacks the saved smart lists over an editing form and keeps both in step
 * with the store. The row buttons and the builder act on the shared form_; its changed signal,
 * like the store's signals, leads to refreshRows, which builds the row data anew. A delete
 * question is a widget laid over its row: the form decides which list is asked about, and
 * confirming_ remembers which one the view last showed, so that a refresh can compare the two.
 */
#include "Marbletab/Views/Library/SmartListManagementView.h"

#include "Marbletab/Persistence/SnippetManager.h"
#include "Marbletab/Views/Common/DestructiveButton.h"
#include "Marbletab/Views/Common/FittingScrollArea.h"
#include "Marbletab/Views/Common/ThemedContainer.h"
#include "Marbletab/Views/Common/WindowTitle.h"
#include "Marbletab/Views/Library/LibraryChoices.h"
#include "Marbletab/Views/Library/LibraryRowDelegate.h"
#include "Marbletab/Views/Library/LibraryRowModel.h"
#include "Marbletab/Views/Library/LibraryWidgets.h"
#include "Marbletab/Views/Library/SmartListBuilderView.h"
#include "Platform/ScreenFit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

constexpr int kSpacing = 14;

} // namespace

SmartListManagementView::Dependencies SmartListManagementView::Dependencies::live()
{
    return {&SnippetManager::shared(), SmartListMatchCounter::Dependencies::live()};
}

// The snippets pointer must be set, as it is dereferenced here. d_ has to stay declared ahead of
// form_ and counter_, because both are built from it.
SmartListManagementView::SmartListManagementView(Dependencies dependencies, QWidget* parent)
    : QDialog(parent)
    , d_(std::move(dependencies))
    , form_(*d_.snippets)
    , counter_(d_.counter)
{
    setWindowTitle(productWindowTitle(QStringLiteral("Manage Smart Lists")));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(kSpacing);
    QLabel* title = LibraryWidgets::title(QStringLiteral("Manage Smart Lists"), this);
    // The width less the column's side margins: 520 - 2 * 20 = 480. Changing the margins means
    // changing the 40 too.
    title->setFixedWidth(kWidth - 40);
    column->addWidget(title);
    // On a short screen the lists and the form scroll; the form's buttons and Done stay in sight.
    auto* body = new QWidget(this);
    auto* bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(0, 0, 0, 0);
    bodyColumn->setSpacing(kSpacing);

    // The note is added first and the list second, so page 0 is the note and page 1 the rows.
    // refreshRows and showsEmptyNote rely on that order.
    listStack_ = new QStackedWidget(this);
    QLabel* empty = LibraryWidgets::plainLabel(QStringLiteral("No smart lists yet"), TextStyle::body, listStack_);
    empty->setForegroundRole(QPalette::PlaceholderText);
    empty->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    empty->setContentsMargins(8, 4, 8, 4);
    listStack_->addWidget(empty);
    rows_ = new LibraryRowModel(this);
    list_ = LibraryWidgets::rowList(rows_, listStack_);
    delegate_ = new LibraryRowDelegate(*rows_, list_);
    list_->setItemDelegate(delegate_);
    list_->setAccessibleName(QStringLiteral("Smart lists"));
    listStack_->addWidget(list_);
    bodyColumn->addWidget(listStack_);
    // The delegate reports only a row number, so the list is looked up at the click; if it has
    // gone from the store meanwhile, the click does nothing.
    connect(delegate_, &LibraryRowDelegate::buttonClicked, this, [this](int row, LibraryRowDelegate::Button button) {
        const auto list = listAt(row);
        if (!list)
            return;
        if (button == LibraryRowDelegate::Button::edit)
            form_.beginEditing(list);
        else
            form_.askToDelete(list);
    });
    bodyColumn->addWidget(LibraryWidgets::divider(this));

    // The builder works on the same form and counter as this view, which is how an edit begun from
    // a row reaches its fields.
    builder_ = new SmartListBuilderView(form_, counter_, this);
    bodyColumn->addWidget(builder_);
    column->addWidget(new FittingScrollArea(body, this));
    column->addWidget(builder_->buttonRow());

    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    doneButton_ = new QPushButton(QStringLiteral("Done"), this);
    connect(doneButton_, &QPushButton::clicked, this, &QDialog::accept);
    // Return adds (or saves) the list being made, and does nothing while it has no name: it never
    // closes the sheet over a list not yet stored.
    builder_->primaryButton()->setDefault(true);
    bottom->addWidget(doneButton_);
    column->addLayout(bottom);

    connect(&form_, &SmartListForm::changed, this, &SmartListManagementView::refreshRows);
    connect(d_.snippets, &SnippetManager::smartListsChanged, this, &SmartListManagementView::refreshRows);
    connect(d_.snippets, &SnippetManager::changed, this, [this] {
        refreshRows();
        // The store published: its lists, and so perhaps what the conditions match, changed.
        counter_.recount(form_.draft(), form_.matchMode());
    });
    // The connections above only bring later changes; this call fills the rows for the first time.
    refreshRows();
    builder_->nameField()->setFocus(Qt::OtherFocusReason);
    // As tall as its content, never beyond the screen.
    platform::ScreenFit::followContent(*this);
}

SmartListManagementView* SmartListManagementView::present(QWidget* parent, Dependencies dependencies)
{
    auto* sheet = new SmartListManagementView(std::move(dependencies), parent);
    LibraryWidgets::presentSheet(sheet, parent);
    return sheet;
}

bool SmartListManagementView::showsEmptyNote() const
{
    return listStack_->currentIndex() == 0;
}

// Null when no question is open or when the row asked about is no longer in the model.
QWidget* SmartListManagementView::confirmationWidget() const
{
    if (!confirming_)
        return nullptr;
    const int row = rows_->indexOf(*confirming_);
    return row < 0 ? nullptr : list_->indexWidget(rows_->index(row));
}

void SmartListManagementView::paintEvent(QPaintEvent*)
{
    ThemedContainer::paintSurface(this);
}

// On a theme change the open question is dropped and confirming_ cleared, while the form still
// holds the question. refreshRows therefore sees a difference and builds the widget again in the
// new colours. The event then goes on to QDialog as usual.
bool SmartListManagementView::event(QEvent* event)
{
    if (event->type() == ThemedContainer::themeChangeEvent()) {
        // The confirmation draws its own colours.
        if (const int row = confirming_ ? rows_->indexOf(*confirming_) : -1; row >= 0)
            list_->setIndexWidget(rows_->index(row), nullptr);
        confirming_.reset();
        refreshRows();
    }
    return QDialog::event(event);
}

// Gathers the new rows, takes down an outdated question while the model still has the old rows,
// swaps the rows, then puts up the current question. The order matters, since row positions are
// looked up by id in whichever rows the model holds at that moment.
void SmartListManagementView::refreshRows()
{
    const QColor accent = ThemedContainer::theme(this).accent.resolved();
    std::vector<LibraryRowModel::Row> rows;
    std::optional<QUuid> confirming;
    SmartListForm::ListPtr confirmingList;
    for (const auto& list : form_.rows()) {
        LibraryRowModel::Row row;
        row.id = list->id();
        row.icon = list->icon();
        row.tint = LibraryChoices::color(list->color(), accent);
        row.title = list->name();
        row.subtitle = list->summary();
        row.editHelp = QStringLiteral("Edit");
        row.deleteHelp = QStringLiteral("Delete smart list");
        // The row asked about gets no edit and delete buttons, as the widget laid over it brings
        // its own Delete and Cancel.
        if (form_.isConfirmingDelete(*list)) {
            row.activeLines = 1;
            confirming = list->id();
            confirmingList = list;
        } else {
            row.hasButtons = true;
        }
        rows.push_back(std::move(row));
    }
    // True when a question appears, goes away or moves. If A was asked about and now B is,
    // confirming is B and confirming_ still A: A's widget is removed below and B gets a new one.
    // With A in both, the widget is kept if it survived the row update.
    const bool rebuild = confirming != confirming_;
    if (rebuild && confirming_) {
        // Must run before setRows: after a confirmed delete the new rows lack this list, and its
        // widget could no longer be found by id.
        const QModelIndex old = rows_->index(rows_->indexOf(*confirming_));
        if (QWidget* widget = list_->indexWidget(old)) {
            // It is deleted later; until then it must not show over the row.
            widget->hide();
            list_->setIndexWidget(old, nullptr);
        }
    }
    rows_->setRows(std::move(rows));
    // A reset of the rows drops their widgets too.
    if (confirming) {
        // The id came from the rows just set, so it has an index here.
        const QModelIndex index = rows_->index(rows_->indexOf(*confirming));
        if (rebuild || !list_->indexWidget(index))
            list_->setIndexWidget(index, makeConfirmation(confirmingList));
    }
    confirming_ = confirming;
    listStack_->setCurrentIndex(rows_->rowCount() == 0 ? 0 : 1);
    // The stack takes the height of the page it shows: 100 for the note, otherwise whatever height
    // fitRowList left the list with.
    if (rows_->rowCount() == 0)
        listStack_->setFixedHeight(100);
    else {
        LibraryWidgets::fitRowList(list_, 100, 220);
        listStack_->setFixedHeight(list_->height());
    }
}

// Returns a widget without a parent; setIndexWidget in refreshRows hands it to the list view,
// which owns it from then on.
QWidget* SmartListManagementView::makeConfirmation(const SmartListForm::ListPtr& list)
{
    const Theme& theme = ThemedContainer::theme(this);
    auto* widget = new QWidget;
    auto* line = new QHBoxLayout(widget);
    // The delegate's own padding, so that the question lines up with the rows painted around it.
    line->setContentsMargins(LibraryRowDelegate::kHorizontalPadding, LibraryRowDelegate::kVerticalPadding,
                             LibraryRowDelegate::kHorizontalPadding, LibraryRowDelegate::kVerticalPadding);
    line->setSpacing(10);
    line->addWidget(LibraryWidgets::rowIcon(list->icon(), LibraryChoices::color(list->color(), theme.accent.resolved()),
                                            widget));
    QLabel* name = LibraryWidgets::plainLabel(list->name(), TextStyle::body, widget);
    line->addWidget(name, 1);
    line->addWidget(LibraryWidgets::caption(QStringLiteral("Delete list?"), widget));
    auto* remove = LibraryWidgets::button(QStringLiteral("Delete"), widget);
    DestructiveButton::tint(remove, theme.danger.resolved());
    auto* cancel = LibraryWidgets::button(QStringLiteral("Cancel"), widget);
    // Held weakly so that an open question does not keep a list alive that was removed elsewhere;
    // Delete then finds nothing to lock and does nothing.
    std::weak_ptr<SmartList> weak = list;
    connect(remove, &QPushButton::clicked, this, [this, weak] {
        if (const auto target = weak.lock())
            form_.confirmDelete(target);
    });
    // Goes straight to the form; the widget is taken down by the refresh that the form's changed
    // signal sets off.
    connect(cancel, &QPushButton::clicked, &form_, &SmartListForm::cancelDelete);
    line->addWidget(remove);
    line->addWidget(cancel);
    return widget;
}

// Goes from the row to its id and from there to the store's current list, rather than using the
// row as a position in form_.rows(), which may have changed since the model was filled. Null for a
// row out of range or a list that is gone.
SmartListForm::ListPtr SmartListManagementView::listAt(int row) const
{
    if (row < 0 || row >= rows_->rowCount())
        return nullptr;
    const QUuid id = rows_->row(row).id;
    for (const auto& list : form_.rows()) {
        if (list->id() == id)
            return list;
    }
    return nullptr;
}
