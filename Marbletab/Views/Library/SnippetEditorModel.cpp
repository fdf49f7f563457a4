/*
 * Copies a snippet's fields into editable strings, and on save builds a whole new snippet from
 * them instead of changing the one being edited. Tags are held as one comma-joined string, split
 * again by parseTags when a draft is made. The snippet given at construction supplies the draft's
 * id, use count, last use and creation date.
 */
#include "Marbletab/Views/Library/SnippetEditorModel.h"

#include <QCoreApplication>

namespace {

bool isBlank(QChar c)
{
    // Separator_Space takes in the no-break space but not line breaks, so a newline at a tag's
    // edge survives the trimming.
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

} // namespace

SnippetEditorModel::SnippetEditorModel(std::shared_ptr<Snippet> snippet)
    : snippet_(std::move(snippet))
{
    if (!snippet_) {
        category = QStringLiteral("General");
        return;
    }
    name = snippet_->name();
    content = snippet_->content();
    category = snippet_->category();
    tags = snippet_->tags().join(QStringLiteral(", "));
    isFavorite = snippet_->isFavorite();
}

QString SnippetEditorModel::title() const
{
    return isNew() ? QStringLiteral("New Snippet") : QStringLiteral("Edit Snippet");
}

bool SnippetEditorModel::canSave() const
{
    return !name.isEmpty() && !content.isEmpty();
}

QString SnippetEditorModel::placeholderCaption() const
{
    return QCoreApplication::translate("SnippetEditView", "Detected %1 placeholder(s):").arg(placeholders().size());
}

std::shared_ptr<Snippet> SnippetEditorModel::makeDraft(const QUuid& freshID, const QDateTime& now) const
{
    return std::make_shared<Snippet>(snippet_ ? snippet_->id() : freshID, name, content, category, parseTags(tags),
                                     placeholders(), isFavorite, snippet_ ? snippet_->useCount() : 0,
                                     snippet_ ? snippet_->lastUsed() : std::nullopt,
                                     snippet_ ? snippet_->createdAt() : now);
}

bool SnippetEditorModel::save(const OnSave& onSave)
{
    // The draft is built inside the try, so a throw while building it is reported like one from
    // the callback.
    try {
        onSave(makeDraft());
        return true;
    } catch (...) {
        // Stale or unsaved: the user is told the same either way, and keeps the input.
        saveError_ = saveFailedMessage();
        return false;
    }
}

QStringList SnippetEditorModel::parseTags(const QString& text)
{
    QStringList tags;
    // Empty pieces go before trimming: "a,, b, " gives "a", "b" and "", because the last piece was
    // still one space when split.
    for (const QString& piece : text.split(u',', Qt::SkipEmptyParts)) {
        qsizetype start = 0;
        qsizetype end = piece.size();
        while (start < end && isBlank(piece[start]))
            ++start;
        while (end > start && isBlank(piece[end - 1]))
            --end;
        tags << piece.mid(start, end - start);
    }
    return tags;
}

QString SnippetEditorModel::saveFailedMessage()
{
    return QStringLiteral("Couldn\u2019t save this snippet. Your edits are still here. Try saving again.");
}
