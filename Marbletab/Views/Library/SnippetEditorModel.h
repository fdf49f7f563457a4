#pragma once

#include "Marbletab/Models/Snippet.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

// The snippet editor's working copy: the fields as typed, whether they can be saved, and the
// complete draft a save hands on. It never touches the store; whoever opens the editor decides
// what a draft becomes.
class SnippetEditorModel {
public:
    // May throw; any throw keeps the input and shows `saveFailedMessage`.
    using OnSave = std::function<void(const std::shared_ptr<Snippet>& draft)>;

    // With no snippet the editor writes a new one.
    explicit SnippetEditorModel(std::shared_ptr<Snippet> snippet = nullptr);

    bool isNew() const { return !snippet_; }
    QString title() const;

    QString name;
    QString content;
    QString category;
    QString tags;
    bool isFavorite = false;

    // Name and content hold something (spaces count).
    bool canSave() const;
    // The names between double braces in the content, in order, repeats kept.
    QStringList placeholders() const { return Snippet::extractPlaceholders(content); }
    // "Detected N placeholder(s):"
    QString placeholderCaption() const;

    // A new unsaved snippet from the fields; an edited one keeps its id, uses and dates.
    std::shared_ptr<Snippet> makeDraft(const QUuid& freshID = QUuid::createUuid(),
                                       const QDateTime& now = QDateTime::currentDateTimeUtc()) const;
    // Hands a draft to `onSave`. True when it took it; on a throw the error line is set and the
    // fields stay as they are.
    bool save(const OnSave& onSave);
    const std::optional<QString>& saveError() const { return saveError_; }

    // The comma-separated tags: empty pieces dropped, then tabs and space separators trimmed
    // from each; a piece of blanks only stays as an empty tag.
    static QStringList parseTags(const QString& text);

    static QString saveFailedMessage();

private:
    std::shared_ptr<Snippet> snippet_;
    std::optional<QString> saveError_;
};
