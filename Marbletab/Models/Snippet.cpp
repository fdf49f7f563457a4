/*
 * Fills the snippet record and handles the markers in its text. Extraction and filling use the
 * same expression, so both agree on what counts as a marker.
 */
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

namespace {
const QRegularExpression& markerRegex()
{
    // Compiled once, on first use, and shared by all calls. The name needs at least one character,
    // so "{{}}" is plain text.
    static const QRegularExpression regex = makeRegex(QStringLiteral(R"(\{\{([^{}]+)\}\})"));
    return regex;
}
} // namespace

QStringList Snippet::extractPlaceholders(const QString& text)
{
    QStringList names;
    for (auto it = markerRegex().globalMatch(text); it.hasNext();)
        names.append(it.next().captured(1));
    return names;
}

QString Snippet::fillPlaceholders(const QString& text,
                                  const std::function<std::optional<QString>(const QString& name)>& valueOf)
{
    QString filled;
    filled.reserve(text.size());
    qsizetype copied = 0;
    for (auto it = markerRegex().globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const std::optional<QString> value = valueOf(match.captured(1));
        // An unknown marker leaves `copied` where it is, so the next slice carries it along. In
        // "Hi {{a}} {{b}}" with only b known as "X", the marker b starts at 9: units 0 to 8 are
        // copied, "X" is added, `copied` becomes 14, and the result is "Hi {{a}} X".
        if (!value)
            continue;
        filled += QStringView(text).sliced(copied, match.capturedStart() - copied);
        filled += *value;
        copied = match.capturedEnd();
    }
    filled += QStringView(text).sliced(copied);
    return filled;
}
