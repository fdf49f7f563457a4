#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The tag token being typed at the end of a query.
struct CompleterContext {
    QString partial;
    QStringList priorTags;
    friend bool operator==(const CompleterContext&, const CompleterContext&) = default;
};

// How tags are written and compared, and the "#" tokens of the search field that name them.
struct TagTokens {
    // The written form of a tag: its words joined by hyphens, or none when it has no words.
    static std::optional<QString> normalize(const QString& tag);
    // What two tags are the same tag by: composed, then lower-cased.
    static QString key(const QString& tag);
    // The locale's case-insensitive order, as people expect lists of words sorted.
    static bool sortsBefore(const QString& a, const QString& b);
    // The query with the tag's token taken out, or put in after the other tokens.
    static QString toggle(const QString& tag, const QString& query);
    static std::optional<CompleterContext> completerContext(const QString& query);
    // The query with the token being typed replaced by the chosen tag's.
    static QString applyCompletion(const QString& query, const QString& chosenTag);
    // The candidates that hold `partial`, those starting with it first, without `excluding`.
    static QStringList rankedCompletions(const QStringList& candidates, const QString& partial,
                                         const QStringList& excluding, int limit);
};
