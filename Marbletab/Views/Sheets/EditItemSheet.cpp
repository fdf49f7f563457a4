/*
 * Fills editors from a clipboard item, lets the user change them and writes the texts back through
 * the item's setters. Typing re-evaluates canSave(), which drives the Save button; a click on Save
 * runs commit(), which updates the shared item before onSave_ receives it. Cancelling goes through
 * reject() to onCancel_. Both callbacks are supplied from outside, and present() fills them with
 * the follow-up steps and the closing. Theme changes arrive as events and lead to refreshColors().
 */
#include "Marbletab/Views/Sheets/EditItemSheet.h"

#include "Marbletab/Persistence/StorageManager.h"
#include "Marbletab/Services/ClipboardManager.h"
#include "Marbletab/Services/TempFileWriter.h"
#include "Marbletab/Themes/Theme.h"
#include "Marbletab/Views/Common/FittingScrollArea.h"
#include "Marbletab/Views/Common/TextStyle.h"
#include "Marbletab/Views/Common/ThemedContainer.h"
#include "Marbletab/Views/Common/WindowTitle.h"
#include "Marbletab/Views/Sheets/SheetWidgets.h"
#include "Platform/ScreenFit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kSpacing = 12;

// Groups a caption with its field: 4 pixels apart inside the section, while the column keeps
// kSpacing between sections. The parent layout takes ownership of the new one.
QVBoxLayout* section(QVBoxLayout* parent)
{
    auto* layout = new QVBoxLayout;
    layout->setSpacing(4);
    parent->addLayout(layout);
    return layout;
}

} // namespace

// Builds the production set of steps from the shared managers. The lambdas look the managers up
// when they run, not when the set is built.
EditItemSheet::Dependencies EditItemSheet::Dependencies::live()
{
    Dependencies d;
    d.announceHistoryChange = [] { Q_EMIT ClipboardManager::shared().objectWillChange(); };
    d.flushHistory = [] { StorageManager::shared().flush(); };
    d.applyFilters = [] {};
    d.discardItemFiles = &TempFileWriter::discard;
    return d;
}

// The item must not be null, since its content type is read in the initializer list. That read
// goes through item_, which is declared before isImage_ and so already holds the pointer moved out
// of the parameter.
EditItemSheet::EditItemSheet(std::shared_ptr<ClipboardItem> item, OnSave onSave, OnCancel onCancel, QWidget* parent)
    : QDialog(parent)
    , item_(std::move(item))
    , onSave_(std::move(onSave))
    , onCancel_(std::move(onCancel))
    , isImage_(item_->contentType() == ContentType::image)
{
    setWindowTitle(productWindowTitle(QStringLiteral("Edit Item")));
    auto* column = new QVBoxLayout(this);
    column->setSpacing(kSpacing);
    // The left and right margins of 20 are the 40 subtracted from kWidth below, which leaves
    // fields 440 wide.
    column->setContentsMargins(20, 20, 20, 20);
    column->addWidget(SheetWidgets::title(QStringLiteral("Edit Item"), this));
    // On a short screen the fields scroll; the buttons stay in sight below them.
    auto* fields = new QWidget(this);
    auto* fieldColumn = new QVBoxLayout(fields);
    fieldColumn->setContentsMargins(0, 0, 0, 0);
    fieldColumn->setSpacing(kSpacing);

    QVBoxLayout* content = section(fieldColumn);
    content->addWidget(SheetWidgets::caption(QStringLiteral("Content"), this));
    // Exactly one of imageNotice_ and contentEditor_ is created; the other stays null, and later
    // code tests for that.
    if (isImage_) {
        auto* notice = new RoundedNotice(QStringLiteral("Image content — not editable"), this);
        notice->setFont(textStyleFont(TextStyle::caption));
        SheetWidgets::makeSecondary(notice);
        imageNotice_ = notice;
        content->addWidget(notice);
    } else {
        contentEditor_ = new QPlainTextEdit(this);
        contentEditor_->setFont(textStyleFont(TextStyle::body, item_->isCode()));
        contentEditor_->setPlainText(item_->content());
        contentEditor_->setMinimumHeight(120);
        contentEditor_->setMaximumHeight(240);
        contentEditor_->setFrameShape(QFrame::NoFrame);
        contentEditor_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        content->addWidget(contentEditor_);
        // Connected after setPlainText(), because saveButton_ does not exist yet and the initial
        // fill would otherwise reach the lambda.
        connect(contentEditor_, &QPlainTextEdit::textChanged, this, [this] { saveButton_->setEnabled(canSave()); });
    }

    QVBoxLayout* notes = section(fieldColumn);
    notes->addWidget(SheetWidgets::caption(QStringLiteral("Notes"), this));
    notesEditor_ = new GrowingTextEdit(2, 4, this);
    notesEditor_->setFont(textStyleFont(TextStyle::body));
    notesEditor_->setPlaceholderText(QStringLiteral("Add notes…"));
    // Tab leaves the notes for the next field, whereas in the content editor it types a tab
    // character.
    notesEditor_->setTabChangesFocus(true);
    // A missing note appears as empty text, and commit() turns empty text back into no value, so
    // an untouched field stays unset.
    notesEditor_->setPlainText(item_->notes().value_or(QString()));
    notesEditor_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    notes->addWidget(notesEditor_);

    QVBoxLayout* source = section(fieldColumn);
    source->addWidget(SheetWidgets::caption(QStringLiteral("Source App"), this));
    sourceEditor_ = new QLineEdit(this);
    sourceEditor_->setPlaceholderText(QStringLiteral("Source app"));
    sourceEditor_->setText(item_->sourceApp().value_or(QString()));
    source->addWidget(sourceEditor_);
    column->addWidget(new FittingScrollArea(fields, this));

    const SheetWidgets::ButtonRow buttons = SheetWidgets::buttonRow(QStringLiteral("Save"), this, true);
    cancelButton_ = buttons.cancel;
    saveButton_ = buttons.action;
    column->addLayout(buttons.layout);
    // The sheet is 480 wide: its fields take the width inside the margins.
    for (QWidget* field : {contentEditor_ ? static_cast<QWidget*>(contentEditor_) : imageNotice_,
                           static_cast<QWidget*>(notesEditor_), static_cast<QWidget*>(sourceEditor_)})
        field->setFixedWidth(kWidth - 40);
    connect(cancelButton_, &QPushButton::clicked, this, &EditItemSheet::reject);
    connect(saveButton_, &QPushButton::clicked, this, &EditItemSheet::commit);
    // The initial fill triggered no check, so the button's first state is set here: an item with
    // blank content opens with Save disabled.
    saveButton_->setEnabled(canSave());

    refreshColors();
    if (contentEditor_)
        contentEditor_->setFocus();
    // As tall as its fields, never beyond the screen.
    platform::ScreenFit::followContent(*this);
}

// The sheet is built with empty callbacks because they need a pointer to the sheet itself. They
// hold it as a QPointer, which reads null once the sheet is destroyed.
EditItemSheet* EditItemSheet::present(std::shared_ptr<ClipboardItem> item, QWidget* parent, Dependencies dependencies)
{
    auto* sheet = new EditItemSheet(std::move(item), {}, {}, parent);
    QPointer<EditItemSheet> guard(sheet);
    sheet->onSave_ = [guard, dependencies](const std::shared_ptr<ClipboardItem>& saved) {
        // Each step is optional and skipped when its function is empty. The order matters: the old
        // files are discarded before observers hear of the change, and the sheet closes last. All
        // steps run on every save, even when no text was altered.
        if (dependencies.discardItemFiles)
            dependencies.discardItemFiles(saved->id());
        if (dependencies.announceHistoryChange)
            dependencies.announceHistoryChange();
        if (dependencies.flushHistory)
            dependencies.flushHistory();
        if (dependencies.applyFilters)
            dependencies.applyFilters();
        if (guard)
            guard->done(QDialog::Accepted);
    };
    // Closes with done() rather than reject(), which would call this callback again.
    sheet->onCancel_ = [guard] {
        if (guard)
            guard->done(QDialog::Rejected);
    };
    SheetWidgets::presentAsSheet(sheet);
    return sheet;
}

// The image test comes first because an image has no content editor to read. Otherwise a text of
// spaces and line breaks gives false, and " a " gives true.
bool EditItemSheet::canSave() const
{
    return isImage_ || !contentEditor_->toPlainText().trimmed().isEmpty();
}

// QDialog also routes Escape and the title bar's close button here. The base version is not
// called, so without a callback the sheet stays open.
void EditItemSheet::reject()
{
    if (onCancel_)
        onCancel_();
}

void EditItemSheet::commit()
{
    if (!canSave())
        return;
    // Trimming serves the blank check alone; the content is stored as typed, so " a " keeps its
    // spaces. An image's content is left untouched.
    if (!isImage_)
        item_->setContent(contentEditor_->toPlainText());
    const QString notes = notesEditor_->toPlainText();
    // Only a completely empty note becomes no value; one made of spaces is kept. The source below
    // follows the same rule.
    item_->setNotes(notes.isEmpty() ? std::nullopt : std::optional(notes));
    const QString source = sourceEditor_->text();
    item_->setSourceApp(source.isEmpty() ? std::nullopt : std::optional(source));
    if (onSave_)
        onSave_(item_);
}

bool EditItemSheet::event(QEvent* event)
{
    // The event still goes on to QDialog, so its own handling is kept.
    if (event->type() == ThemedContainer::themeChangeEvent())
        refreshColors();
    return QDialog::event(event);
}

void EditItemSheet::paintEvent(QPaintEvent*)
{
    ThemedContainer::paintSurface(this);
}

// Also called from the constructor, so the first colours do not depend on a theme change event.
void EditItemSheet::refreshColors()
{
    const Theme& theme = ThemedContainer::theme(this);
    if (contentEditor_)
    {
        // The style sheet takes all four channels as integers from 0 to 255, so black at alpha 26
        // becomes rgba(0, 0, 0, 26).
        const QColor hairline = theme.hairline.resolved();
        contentEditor_->setStyleSheet(QStringLiteral("QPlainTextEdit { border: 1px solid rgba(%1, %2, %3, %4); }")
                                          .arg(hairline.red())
                                          .arg(hairline.green())
                                          .arg(hairline.blue())
                                          .arg(hairline.alpha()));
    }
    if (auto* notice = qobject_cast<RoundedNotice*>(imageNotice_))
        notice->setFill(theme.control.resolved());
}
