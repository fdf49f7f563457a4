/*
 * Shows a snippet's fields in a scrolling form and copies each edit straight into model_, the
 * working copy. Edits to the name or content also run refresh, which derives the Save button's
 * state, the placeholder rows and the error line from the model. save passes the model to the
 * caller's action and closes the dialog only if that succeeds; otherwise refresh shows the error
 * and the input stays.
 */
#include "Marbletab/Views/Library/SnippetEditView.h"

#include "Marbletab/Themes/SymbolImage.h"
#include "Marbletab/Views/Common/ThemedContainer.h"
#include "Marbletab/Views/Common/WindowTitle.h"
#include "Marbletab/Views/Library/LibraryWidgets.h"
#include "Platform/ScreenFit.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Adds a text field to the section. No separate label is made, so the title serves as placeholder
// text and, for screen readers, as the accessible name that remains once text is typed.
QLineEdit* field(const QString& title, const QString& text, QVBoxLayout* section, QWidget* owner)
{
    auto* edit = new QLineEdit(text, owner);
    edit->setPlaceholderText(title);
    edit->setAccessibleName(title);
    section->addWidget(edit);
    return edit;
}

} // namespace

// The model takes the snippet first, because the window title, the header and the initial field
// texts are all read from it.
SnippetEditView::SnippetEditView(std::shared_ptr<Snippet> snippet, SnippetEditorModel::OnSave onSave, QWidget* parent)
    : QDialog(parent)
    , model_(std::move(snippet))
    , onSave_(std::move(onSave))
{
    setWindowTitle(productWindowTitle(model_.title()));
    platform::ScreenFit::followContent(*this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    const LibraryWidgets::SheetHeader header = LibraryWidgets::sheetHeader(model_.title(), QStringLiteral("Save"), this);
    cancelButton_ = header.cancel;
    saveButton_ = header.action;
    column->addLayout(header.layout);
    column->addWidget(LibraryWidgets::divider(this));
    QVBoxLayout* formColumn = LibraryWidgets::scrollingForm(column, this);
    // The widget inside the scroll area; the fields are made its children so that they scroll with
    // it, while the header and the error line belong to the sheet.
    QWidget* form = formColumn->parentWidget();

    QVBoxLayout* details = LibraryWidgets::formSection(QStringLiteral("Details"), formColumn, form);
    nameField_ = field(QStringLiteral("Snippet Name"), model_.name, details, form);
    categoryField_ = field(QStringLiteral("Category"), model_.category, details, form);
    tagsField_ = field(QStringLiteral("Tags (comma-separated)"), model_.tags, details, form);
    favoriteToggle_ = new QCheckBox(QStringLiteral("Favorite"), form);
    favoriteToggle_->setChecked(model_.isFavorite);
    details->addWidget(favoriteToggle_);

    QVBoxLayout* content = LibraryWidgets::formSection(QStringLiteral("Content"), formColumn, form);
    contentEditor_ = new QPlainTextEdit(model_.content, form);
    contentEditor_->setFont(textStyleFont(TextStyle::body, true));
    contentEditor_->setMinimumHeight(150);
    contentEditor_->setAccessibleName(QStringLiteral("Content"));
    // Tab moves on to the next control instead of typing a tab character, so the keyboard can
    // leave the editor.
    contentEditor_->setTabChangesFocus(true);
    content->addWidget(contentEditor_);

    // One widget holds the caption, the rows and the syntax hint, so refresh can show or hide them
    // together.
    placeholderSection_ = new QWidget(form);
    auto* placeholderColumn = new QVBoxLayout(placeholderSection_);
    placeholderColumn->setContentsMargins(0, 0, 0, 0);
    QVBoxLayout* placeholders = LibraryWidgets::formSection(QStringLiteral("Placeholders"), placeholderColumn,
                                                            placeholderSection_);
    placeholderCaption_ = LibraryWidgets::caption(QString(), placeholderSection_);
    placeholders->addWidget(placeholderCaption_);
    // The rows get a layout of their own, which refresh can empty without touching the caption
    // above or the hint below.
    placeholderRows_ = new QVBoxLayout;
    placeholderRows_->setSpacing(4);
    placeholders->addLayout(placeholderRows_);
    placeholders->addWidget(
        LibraryWidgets::caption(QStringLiteral("Use {{placeholder}} syntax to create fillable fields"), placeholderSection_));
    formColumn->addWidget(placeholderSection_);
    formColumn->addStretch(1);

    errorLine_ = LibraryWidgets::plainLabel(QString(), TextStyle::caption, this);
    errorLine_->setWordWrap(true);
    errorLine_->setContentsMargins(16, 0, 16, 16);
    column->addWidget(errorLine_);

    // Connected after the fields were filled, so the initial texts do not come back as edits.
    // textEdited reports only the user's typing: a setText on a line edit from code does not reach
    // the model.
    connect(nameField_, &QLineEdit::textEdited, this, [this](const QString& text) {
        model_.name = text;
        refresh();
    });
    // Category, tags and the favorite mark are stored without a refresh, so nothing that refresh
    // derives is updated by them.
    connect(categoryField_, &QLineEdit::textEdited, this, [this](const QString& text) { model_.category = text; });
    connect(tagsField_, &QLineEdit::textEdited, this, [this](const QString& text) { model_.tags = text; });
    connect(favoriteToggle_, &QCheckBox::toggled, this, [this](bool on) { model_.isFavorite = on; });
    // QPlainTextEdit has no textEdited signal, so here a change made by code reaches the model as
    // well.
    connect(contentEditor_, &QPlainTextEdit::textChanged, this, [this] {
        model_.content = contentEditor_->toPlainText();
        refresh();
    });
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
    connect(saveButton_, &QPushButton::clicked, this, &SnippetEditView::save);
    // Sets the Save button, the placeholder section and the error line for the initial values,
    // before the first edit.
    refresh();
    nameField_->setFocus(Qt::OtherFocusReason);
}

// Public, so it can be called without the button, whose disabled state would otherwise block it;
// hence the check of its own.
void SnippetEditView::save()
{
    if (!model_.canSave())
        return;
    if (model_.save(onSave_)) {
        accept();
        return;
    }
    // The action failed: the sheet stays open, and the refresh brings up the model's error.
    refresh();
}

void SnippetEditView::paintEvent(QPaintEvent*)
{
    ThemedContainer::paintSurface(this);
}

// Brings the widgets derived from the model up to date. It runs on each edit of the name or
// content, so the costlier placeholder rows are rebuilt only when their names differ.
void SnippetEditView::refresh()
{
    const Theme& theme = ThemedContainer::theme(this);
    saveButton_->setEnabled(model_.canSave());
    const QStringList names = model_.placeholders();
    placeholderSection_->setVisible(!names.isEmpty());
    placeholderCaption_->setText(model_.placeholderCaption());
    // Compares names and order. Typing around an unchanged placeholder leaves the rows alone,
    // while going from one name to two deletes the old row and builds both anew.
    // shownPlaceholders_ starts empty, as does the layout.
    if (names != shownPlaceholders_) {
        shownPlaceholders_ = names;
        // takeAt hands over the layout item and returns null once none is left. Deleting the item
        // does not delete its widget, so the widget goes first, while the item can still name it.
        while (QLayoutItem* item = placeholderRows_->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        for (const QString& name : names) {
            auto* row = new QWidget(placeholderSection_);
            auto* layout = new QHBoxLayout(row);
            layout->setContentsMargins(0, 0, 0, 0);
            auto* icon = new QLabel(row);
            icon->setPixmap(SymbolImage::tinted(QStringLiteral("curlybraces"), QSize(12, 12), theme.warning.resolved(),
                                                devicePixelRatioF()));
            layout->addWidget(icon);
            QLabel* label = LibraryWidgets::plainLabel(name, TextStyle::caption, row);
            label->setFont(textStyleFont(TextStyle::caption, true));
            layout->addWidget(label, 1);
            placeholderRows_->addWidget(row);
        }
    }
    // Hidden without an error, so the empty line and its margins take no room under the form.
    errorLine_->setVisible(model_.saveError().has_value());
    errorLine_->setText(model_.saveError().value_or(QString()));
    // A label draws its text in the WindowText colour; setting it on each refresh picks up the
    // theme in force at that time.
    QPalette palette = errorLine_->palette();
    palette.setColor(QPalette::WindowText, theme.danger.resolved());
    errorLine_->setPalette(palette);
}
