/*
 * Builds a sheet with one line edit per stored placeholder entry and keeps the preview and the
 * Copy button in step with the typing. A keystroke goes to edited(), which stores the value,
 * mirrors it to fields of the same name and calls refresh(). The position of an edit in fields_ is
 * also the position of its name in fill_.fields(), and edited() relies on that.
 */
#include "Marbletab/Views/Library/PlaceholderFillView.h"

#include "Marbletab/Views/Common/ThemedContainer.h"
#include "Marbletab/Views/Common/WindowTitle.h"
#include "Marbletab/Views/Library/LibraryWidgets.h"
#include "Platform/ScreenFit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// The snippet must not be null: fill_ is built from *snippet_, which works because snippet_ is
// declared, and so initialised, before it.
PlaceholderFillView::PlaceholderFillView(std::shared_ptr<Snippet> snippet, OnComplete onComplete, QWidget* parent)
    : QDialog(parent)
    , snippet_(std::move(snippet))
    , fill_(*snippet_)
    , onComplete_(std::move(onComplete))
{
    setWindowTitle(productWindowTitle(QStringLiteral("Fill Placeholders")));
    platform::ScreenFit::followContent(*this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    const LibraryWidgets::SheetHeader header =
        LibraryWidgets::sheetHeader(QStringLiteral("Fill Placeholders"), QStringLiteral("Copy"), this);
    cancelButton_ = header.cancel;
    copyButton_ = header.action;
    column->addLayout(header.layout);
    column->addWidget(LibraryWidgets::divider(this));
    QVBoxLayout* formColumn = LibraryWidgets::scrollingForm(column, this);
    QWidget* form = formColumn->parentWidget();
    // The section is headed by the snippet's name as stored.
    QVBoxLayout* values = LibraryWidgets::formSection(snippet_->name(), formColumn, form);
    const QStringList names = fill_.fields();
    for (int i = 0; i < names.size(); ++i) {
        auto* row = new QVBoxLayout;
        row->setSpacing(4);
        row->addWidget(LibraryWidgets::caption(names[i], form));
        auto* edit = new QLineEdit(form);
        edit->setPlaceholderText(QStringLiteral("Enter %1").arg(names[i]));
        edit->setAccessibleName(edit->placeholderText());
        // textEdited fires for the user's edits but not for setText(), so the mirroring in
        // edited() does not call itself again.
        connect(edit, &QLineEdit::textEdited, this, [this, i](const QString& text) { edited(i, text); });
        row->addWidget(edit);
        values->addLayout(row);
        fields_.push_back(edit);
    }
    QVBoxLayout* previewSection = LibraryWidgets::formSection(QStringLiteral("Preview"), formColumn, form);
    preview_ = LibraryWidgets::previewLabel(form);
    preview_->setAccessibleName(QStringLiteral("Preview"));
    previewSection->addWidget(preview_);
    formColumn->addStretch(1);

    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
    connect(copyButton_, &QPushButton::clicked, this, &PlaceholderFillView::complete);
    // Needs preview_ and copyButton_ to exist already; it shows the unfilled text and sets Copy's
    // first state.
    refresh();
    if (!fields_.empty())
        fields_.front()->setFocus(Qt::OtherFocusReason);
}

void PlaceholderFillView::complete()
{
    // This method is public, so it checks for itself instead of relying on the disabled button.
    if (!fill_.canCopy())
        return;
    if (onComplete_)
        onComplete_(fill_.filledText());
}

void PlaceholderFillView::paintEvent(QPaintEvent*)
{
    ThemedContainer::paintSurface(this);
}

void PlaceholderFillView::edited(int fieldIndex, const QString& text)
{
    const QString name = fill_.fields()[fieldIndex];
    fill_.setValue(name, text);
    // Every field of the same name shows the one value.
    for (size_t i = 0; i < fields_.size(); ++i) {
        // With names a, b, a, typing in field 0 also writes field 2. The field being typed in is
        // skipped, because setText() would move its cursor to the end.
        if (int(i) != fieldIndex && fill_.fields()[qsizetype(i)] == name)
            fields_[i]->setText(text);
    }
    refresh();
}

void PlaceholderFillView::refresh()
{
    preview_->setText(fill_.filledText());
    copyButton_->setEnabled(fill_.canCopy());
}
