#include "Marbletab/Models/Snippet.h"

#include "Marbletab/Utilities/RegexFactory.h"

Snippet::Snippet(QUuid id, QString name, QString content, QString category, QStringList tags,
                 QStringList placeholders, bool isFavorite, qint64 useCount, std::optional<QDateTime> lastUsed,
                 QDateTime createdAt)
    : Snippet()
{
    setId(id);
    setName(std::move(name));
    setContent(std::move(content));
    setCategory(std::move(category));
    setTags(std::move(tags));
    setPlaceholders(std::move(placeholders));
    setIsFavorite(isFavorite);
    setUseCount(useCount);
    setLastUsed(std::move(lastUsed));
    setCreatedAt(std::move(createdAt));
}

QStringList Snippet::extractPlaceholders(const QString& text)
{
    const QRegularExpression regex = makeRegex(QStringLiteral(R"(\{\{([^}]+)\}\})"));
    QStringList names;
    if (!regex.isValid())
        return names;
    auto it = regex.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        if (match.lastCapturedIndex() >= 1)
            names.append(match.captured(1));
    }
    return names;
}
