/*
 * Builds the snippets sheet and routes its clicks, keys and menu actions to the store. Actions
 * don't touch the list themselves: the store's signals lead to refreshList, which filters the
 * store's snippets by the search text, hands them to the list model and picks the page to show.
 * Copying goes straight to the clipboard, or first through a fill sheet when there are
 * placeholders, and then reports the use to the store. Fill and edit sheets are held by QPointer,
 * which turns null once a sheet is deleted.
 */
#include "Marbletab/Views/Library/SnippetsView.h"

#include "Marbletab/Persistence/SnippetManager.h"
#include "Marbletab/Themes/SymbolImage.h"
#include "Marbletab/Views/Common/AdaptiveGlassButton.h"
#include "Marbletab/Views/Common/ThemedContainer.h"
#include "Marbletab/Views/Common/WindowTitle.h"
#include "Marbletab/Views/Library/LibraryWidgets.h"
#include "Marbletab/Views/Library/PlaceholderFillView.h"
#include "Marbletab/Views/Library/SnippetEditView.h"
#include "Marbletab/Views/Library/SnippetListModel.h"
#include "Marbletab/Views/Library/SnippetRowDelegate.h"
#include "Marbletab/Views/Library/SnippetSearch.h"
#include "Platform/Pasteboard.h"
#include "Platform/ScreenFit.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

SnippetsView::Dependencies SnippetsView::Dependencies::live()
{
    Dependencies d;
    d.snippets = &SnippetManager::shared();
    d.writeText = [](const QString& text) {
        platform::PasteboardContent content;
        content.text = text;
        platform::Pasteboard::general().write(content);
    };
    return d;
}

SnippetsView::SnippetsView(Dependencies dependencies, QWidget* parent)
    : QDialog(parent)
    , d_(std::move(dependencies))
{
    setWindowTitle(productWindowTitle(QStringLiteral("Snippets")));
    platform::ScreenFit::followContent(*this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(16, 16, 16, 16);
    header->addWidget(LibraryWidgets::title(QStringLiteral("Snippets"), this));
    header->addStretch(1);
    newButton_ = new ProminentButton(QStringLiteral("New Snippet"), this);
    // Buttons in a QDialog are auto-default, so without this Return in the search field would
    // press New Snippet.
    newButton_->setAutoDefault(false);
    connect(newButton_, &QPushButton::clicked, this, &SnippetsView::newSnippet);
    header->addWidget(newButton_);
    column->addLayout(header);

    // The magnifier and a borderless field on a rounded control-coloured fill.
    QFrame* search = LibraryWidgets::roundedBox(8, this);
    auto* searchLayout = new QHBoxLayout(search);
    searchLayout->setContentsMargins(8, 8, 8, 8);
    auto* glass = new QLabel(search);
    // event() finds the label by this name to give it its tinted symbol, as it does with the empty
    // page's icon; the names must match.
    glass->setObjectName(QStringLiteral("magnifier"));
    searchLayout->addWidget(glass);
    searchField_ = new QLineEdit(search);
    searchField_->setFrame(false);
    searchField_->setPlaceholderText(QStringLiteral("Search snippets..."));
    searchField_->setAccessibleName(QStringLiteral("Search snippets"));
    searchField_->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; }"));
    // textEdited comes only from the user's typing. Text set from code with setText changes
    // neither searchText_ nor the list.
    connect(searchField_, &QLineEdit::textEdited, this, [this](const QString& text) {
        searchText_ = text;
        refreshList();
    });
    searchField_->installEventFilter(this);
    searchLayout->addWidget(searchField_, 1);
    auto* searchMargin = new QHBoxLayout;
    searchMargin->setContentsMargins(16, 0, 16, 0);
    searchMargin->addWidget(search);
    column->addLayout(searchMargin);
    column->addSpacing(8);
    column->addWidget(LibraryWidgets::divider(this));

    stack_ = new QStackedWidget(this);
    listModel_ = new SnippetListModel(this);
    list_ = LibraryWidgets::rowList(listModel_, stack_);
    // SnippetRowDelegate::sizeHint takes these 4 pixels off both sides of the viewport, so change
    // the two together.
    list_->setSpacing(4);
    // Lays the rows out again when the list is resized, as their heights depend on the width.
    list_->setResizeMode(QListView::Adjust);
    // With the bar always there, the viewport's width, and so the wrapping of names, doesn't
    // depend on how many rows there are.
    list_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The delegate looks rows up by number in the model it is given, so this must be the model the
    // list shows.
    list_->setItemDelegate(new SnippetRowDelegate(*listModel_, list_));
    list_->setContentsMargins(12, 12, 12, 12);
    list_->setAccessibleName(QStringLiteral("Snippets"));
    // Without this policy the list doesn't emit customContextMenuRequested.
    list_->setContextMenuPolicy(Qt::CustomContextMenu);
    // The keyboard reaches the rows too: Tab into the list, arrows to pick, Return to copy.
    list_->setFocusPolicy(Qt::StrongFocus);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->installEventFilter(this);
    connect(list_, &QListView::clicked, this, [this](const QModelIndex& index) {
        if (const SnippetPtr snippet = listModel_->snippetAt(index.row()))
            rowClicked(snippet);
    });
    connect(list_, &QListView::customContextMenuRequested, this, [this](const QPoint& pos) {
        // A click on empty space gives an invalid index with row -1, so there is no snippet and no
        // menu opens.
        if (const SnippetPtr snippet = listModel_->snippetAt(list_->indexAt(pos).row()))
            contextMenu(snippet)->popup(list_->viewport()->mapToGlobal(pos));
    });
    // The order of adding counts: the empty state is page 0 and the list page 1, and refreshList
    // and showsEmptyState rely on those numbers.
    stack_->addWidget(buildEmptyState());
    auto* listFrame = new QWidget(stack_);
    auto* listLayout = new QVBoxLayout(listFrame);
    listLayout->setContentsMargins(12, 8, 4, 8);
    listLayout->addWidget(list_);
    stack_->addWidget(listFrame);
    column->addWidget(stack_, 1);

    // Both signals run the same refresh. When the filter gives the same snippets as before, the
    // model only redraws them, so the picked row stays picked.
    connect(d_.snippets, &SnippetManager::snippetsChanged, this, &SnippetsView::refreshList);
    connect(d_.snippets, &SnippetManager::changed, this, &SnippetsView::refreshList);
    // The first fill; the signals only report later changes.
    refreshList();
    searchField_->setFocus(Qt::OtherFocusReason);
}

// The pointer returned is good only until the sheet closes, so a caller that keeps it should use a
// QPointer.
SnippetsView* SnippetsView::present(QWidget* parent, Dependencies dependencies)
{
    auto* sheet = new SnippetsView(std::move(dependencies), parent);
    LibraryWidgets::presentSheet(sheet, parent);
    return sheet;
}

// Needs stack_ to exist already, as the page's parent, and sets createFirstButton_ on the way.
QWidget* SnippetsView::buildEmptyState()
{
    auto* empty = new QWidget(stack_);
    auto* layout = new QVBoxLayout(empty);
    layout->setSpacing(16);
    layout->addStretch(1);
    auto* icon = new QLabel(empty);
    icon->setObjectName(QStringLiteral("emptyIcon"));
    icon->setAlignment(Qt::AlignCenter);
    layout->addWidget(icon);
    QLabel* title = LibraryWidgets::plainLabel(QStringLiteral("No Snippets"), TextStyle::headline, empty);
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
    QLabel* hint = LibraryWidgets::caption(QStringLiteral("Create reusable text snippets and templates"), empty);
    hint->setFont(textStyleFont(TextStyle::subheadline));
    hint->setAlignment(Qt::AlignCenter);
    layout->addWidget(hint);
    createFirstButton_ = new ProminentButton(QStringLiteral("Create First Snippet"), empty);
    createFirstButton_->setAutoDefault(false);
    connect(createFirstButton_, &QPushButton::clicked, this, &SnippetsView::newSnippet);
    layout->addWidget(createFirstButton_, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    return empty;
}

bool SnippetsView::showsEmptyState() const
{
    return stack_->currentIndex() == 0;
}

void SnippetsView::paintEvent(QPaintEvent*)
{
    ThemedContainer::paintSurface(this);
}

bool SnippetsView::eventFilter(QObject* watched, QEvent* event)
{
    // Down from the search field goes on into the list, on its first row or the one after the
    // row picked before.
    if (watched == searchField_ && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Down && listModel_->rowCount() > 0) {
        // With five rows and none picked, current is -1 and row 0 is taken; from row 2 it goes to
        // 3, and from row 4 it stays at 4.
        const int current = list_->currentIndex().row();
        const int row = current < 0 ? 0 : std::min(current + 1, listModel_->rowCount() - 1);
        list_->setFocus(Qt::TabFocusReason);
        list_->setCurrentIndex(listModel_->index(row));
        return true;
    }
    if (watched == list_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (const SnippetPtr snippet = listModel_->snippetAt(list_->currentIndex().row()))
                rowClicked(snippet);
            // Return ends here even with no row picked, so neither the list nor the dialog acts on
            // it as well.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool SnippetsView::event(QEvent* event)
{
    // Polish comes before the sheet is first shown, a theme change at any time later. The symbols
    // are pixmaps with their colour painted in, so both have to make them anew.
    if (event->type() == ThemedContainer::themeChangeEvent() || event->type() == QEvent::Polish) {
        const Theme& theme = ThemedContainer::theme(this);
        const QColor secondary = theme.textSecondary.resolved();
        if (auto* glass = findChild<QLabel*>(QStringLiteral("magnifier")))
            glass->setPixmap(SymbolImage::tinted(QStringLiteral("magnifyingglass"), QSize(14, 14), secondary,
                                                 devicePixelRatioF()));
        if (auto* icon = findChild<QLabel*>(QStringLiteral("emptyIcon")))
            icon->setPixmap(
                SymbolImage::tinted(QStringLiteral("doc.text"), QSize(48, 48), secondary, devicePixelRatioF()));
        newButton_->setIcon(
            SymbolImage::tintedIcon(QStringLiteral("plus"), QSize(12, 12), prominentTextColor(theme.accent.resolved())));
        // Styled again, the field takes the new palette: a style sheet keeps the one it first saw.
        searchField_->setStyleSheet(searchField_->styleSheet());
    }
    return QDialog::event(event);
}

void SnippetsView::refreshList()
{
    listModel_->setSnippets(SnippetSearch::filter(d_.snippets->snippets(), searchText_));
    // Counts the rows left after filtering, so a search without a match brings up the empty page
    // too.
    stack_->setCurrentIndex(listModel_->rowCount() == 0 ? 0 : 1);
}

void SnippetsView::rowClicked(const SnippetPtr& snippet)
{
    selectedSnippet_ = snippet;
    copy(snippet);
}

void SnippetsView::copy(const SnippetPtr& snippet)
{
    // Without placeholders the content can be copied as it stands; otherwise the text is written
    // only when the fill sheet hands back the filled version.
    if (snippet->placeholders().isEmpty()) {
        copySnippet(snippet);
        return;
    }
    selectedSnippet_ = snippet;
    // One fill sheet at a time: an earlier one closes before its pointer is replaced.
    if (fillSheet_)
        fillSheet_->close();
    // The callback holds its own shared pointer, so the snippet stays alive while the sheet is
    // open even if the store drops it.
    fillSheet_ = new PlaceholderFillView(snippet, [this, snippet](const QString& filled) {
        copySnippetWithPlaceholders(snippet, filled);
    }, this);
    LibraryWidgets::presentSheet(fillSheet_, this);
}

void SnippetsView::copySnippet(const SnippetPtr& snippet)
{
    // The text is written before the use is reported, so the copy is made whatever the store then
    // does. A missing writeText skips only the clipboard.
    if (d_.writeText)
        d_.writeText(snippet->content());
    d_.snippets->useSnippet(snippet);
}

void SnippetsView::copySnippetWithPlaceholders(const SnippetPtr& snippet, const QString& filledText)
{
    if (d_.writeText)
        d_.writeText(filledText);
    d_.snippets->useSnippet(snippet);
    if (fillSheet_)
        fillSheet_->close();
}

void SnippetsView::toggleFavorite(const SnippetPtr& snippet)
{
    // No refresh is needed here: the list hears of the change through the store's signals.
    d_.snippets->toggleFavorite(snippet);
}

void SnippetsView::edit(const SnippetPtr& snippet)
{
    selectedSnippet_ = snippet;
    openEditor(snippet);
}

void SnippetsView::newSnippet()
{
    // A null snippet makes the editor start a new one.
    openEditor(nullptr);
}

// Opens the editor in place of one still open. The focus goes back when the editor is destroyed,
// with the search field as the connection's context: if the field is destroyed first, as when the
// whole sheet goes, the call is dropped.
void SnippetsView::openEditor(const SnippetPtr& snippet)
{
    if (editSheet_)
        editSheet_->close();
    // The save callback takes the store's pointer rather than this sheet, so it needs nothing of
    // the sheet's.
    SnippetManager* store = d_.snippets;
    // Errors go through to the editor, which keeps its input.
    editSheet_ = new SnippetEditView(snippet, [store, snippet](const SnippetPtr& draft) {
        // The snippet being edited goes along with the draft, and is null for a new one.
        store->saveSnippet(draft, snippet);
    }, this);
    LibraryWidgets::presentSheet(editSheet_, this);
    // Back from the editor the sheet starts from its search field, as when it opened.
    connect(editSheet_, &QObject::destroyed, searchField_, [field = searchField_] { field->setFocus(Qt::OtherFocusReason); });
}

void SnippetsView::deleteSnippet(const SnippetPtr& snippet)
{
    d_.snippets->deleteSnippet(snippet);
}

QMenu* SnippetsView::contextMenu(const SnippetPtr& snippet)
{
    auto* menu = new QMenu(this);
    // A menu that is shown deletes itself on closing; one that never is lives on as a child of the
    // sheet.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const Theme& theme = ThemedContainer::theme(this);
    const QColor primary = theme.textPrimary.resolved();
    // Each action holds the snippet itself and not its row, so it still acts on the right one if
    // the list changes while the menu is open.
    menu->addAction(QStringLiteral("Copy"), this, [this, snippet] { copy(snippet); });
    // Read once as the menu is built, so icon and wording agree with each other.
    const bool favorite = snippet->isFavorite();
    menu->addAction(SymbolImage::tintedIcon(favorite ? QStringLiteral("star.slash") : QStringLiteral("star"),
                                            QSize(14, 14), primary),
                    favorite ? QStringLiteral("Remove Favorite") : QStringLiteral("Favorite"), this,
                    [this, snippet] { toggleFavorite(snippet); });
    menu->addAction(QStringLiteral("Edit"), this, [this, snippet] { edit(snippet); });
    menu->addSeparator();
    menu->addAction(SymbolImage::tintedIcon(QStringLiteral("trash"), QSize(14, 14), theme.danger.resolved()),
                    QStringLiteral("Delete"), this, [this, snippet] { deleteSnippet(snippet); });
    return menu;
}
