/*
 * Builds the dialog and sends each edit of the field through textChanged, which enables or
 * disables Add and refills the completer's model. One rule, trimmedTag, decides whether there is a
 * tag, what the suggestions are searched for and what commitAddTag hands to the addTag dependency.
 * Cancelling goes straight to reject and calls no dependency.
 */
#include "Marbletab/Views/Sheets/AddTagSheet.h"

#include "Marbletab/Views/Common/WindowTitle.h"
#include "Marbletab/Views/Sheets/SheetWidgets.h"

#include <QCompleter>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QStringListModel>
#include <QVBoxLayout>

namespace {

// Other white space, such as a no-break space, is not trimmed and counts as part of a tag.
bool isSpaceOrTab(QChar c)
{
    return c == u' ' || c == u'\t';
}

} // namespace

AddTagSheet::AddTagSheet(ItemPtr item, Dependencies dependencies, QWidget* parent)
    : QDialog(parent)
    , item_(std::move(item))
    , d_(std::move(dependencies))
    , suggestionModel_(new QStringListModel(this))
{
    setWindowTitle(productWindowTitle(QStringLiteral("Add Tag")));
    auto* column = new QVBoxLayout(this);
    column->setSpacing(16);
    column->setContentsMargins(20, 20, 20, 20);
    column->addWidget(SheetWidgets::title(QStringLiteral("Add Tag"), this), 0, Qt::AlignHCenter);

    field_ = new QLineEdit(this);
    field_->setPlaceholderText(QStringLiteral("Tag name"));
    field_->setFixedWidth(kFieldWidth);
    column->addWidget(field_, 0, Qt::AlignHCenter);

    // The suggestions are ranked here, so the completer shows its model as it is.
    completer_ = new QCompleter(suggestionModel_, this);
    completer_->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    completer_->setCaseSensitivity(Qt::CaseInsensitive);
    field_->setCompleter(completer_);

    const SheetWidgets::ButtonRow buttons = SheetWidgets::buttonRow(QStringLiteral("Add"), this, true);
    cancelButton_ = buttons.cancel;
    addButton_ = buttons.action;
    column->addLayout(buttons.layout);
    setFixedWidth(kWidth);

    connect(cancelButton_, &QPushButton::clicked, this, &AddTagSheet::reject);
    connect(addButton_, &QPushButton::clicked, this, &AddTagSheet::commitAddTag);
    connect(field_, &QLineEdit::textChanged, this, &AddTagSheet::textChanged);
    // The empty field has sent no signal yet, so this call sets the first state: Add disabled and
    // the full list offered.
    textChanged(QString());
    field_->setFocus();
}

AddTagSheet* AddTagSheet::present(ItemPtr item, Dependencies dependencies, QWidget* parent)
{
    auto* sheet = new AddTagSheet(std::move(item), std::move(dependencies), parent);
    SheetWidgets::presentAsSheet(sheet);
    return sheet;
}

QStringList AddTagSheet::tagSuggestions(const QString& input, const QStringList& allTags)
{
    // Blank input becomes an empty needle. " Fo" becomes "fo", which finds both "Food" and "Info".
    const QString needle = trimmedTag(input).value_or(QString()).toLower();
    if (needle.isEmpty())
        return allTags;
    QStringList matching;
    for (const QString& tag : allTags)
        if (tag.toLower().contains(needle))
            matching.push_back(tag);
    return matching;
}

std::optional<QString> AddTagSheet::trimmedTag(const QString& input)
{
    qsizetype begin = 0;
    qsizetype end = input.size();
    while (begin < end && isSpaceOrTab(input[begin]))
        ++begin;
    // Stops at begin, so the two meet when the text is all blanks. For " a b" and a tab, begin is
    // 1 and end is 4, which leaves "a b".
    while (end > begin && isSpaceOrTab(input[end - 1]))
        --end;
    if (begin == end)
        return std::nullopt;
    return input.mid(begin, end - begin);
}

QStringList AddTagSheet::suggestions() const
{
    return suggestionModel_->stringList();
}

void AddTagSheet::textChanged(const QString& text)
{
    addButton_->setEnabled(trimmedTag(text).has_value());
    // The tags are asked for again on each edit; without an allTags function none are offered.
    suggestionModel_->setStringList(tagSuggestions(text, d_.allTags ? d_.allTags() : QStringList()));
}

void AddTagSheet::commitAddTag()
{
    // Checked again because this method is public and can be called while Add is disabled.
    const std::optional<QString> tag = trimmedTag(field_->text());
    if (!item_ || !tag)
        return;
    if (d_.addTag)
        d_.addTag(item_, *tag);
    accept();
}
