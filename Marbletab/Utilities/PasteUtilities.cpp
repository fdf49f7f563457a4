/*
 * Converts a text by splitting it into words and gluing them back in another case; the snake and
 * kebab forms share one helper and differ only in the joiner.
 */
#include "Marbletab/Utilities/PasteUtilities.h"

#include "Marbletab/Utilities/TextUtilities.h"

namespace {
// Only whitespace splits, so "Foo-Bar Baz" joined with "_" gives "foo-bar_baz".
QString joinLowerCased(const QString& text, QChar joiner)
{
    QString result;
    const QList<QStringView> words = splitWords(text);
    for (qsizetype i = 0; i < words.size(); ++i) {
        if (i > 0)
            result += joiner;
        result += words[i].toString().toLower();
    }
    return result;
}
} // namespace

QString PasteUtilities::toCamelCase(const QString& text)
{
    const QList<QStringView> words = splitWords(text);
    // first() below needs at least one word.
    if (words.isEmpty())
        return text;
    QString result = words.first().toString().toLower();
    for (qsizetype i = 1; i < words.size(); ++i)
        result += capitalizedWord(words[i]);
    return result;
}

QString PasteUtilities::toSnakeCase(const QString& text)
{
    return joinLowerCased(text, u'_');
}

QString PasteUtilities::toKebabCase(const QString& text)
{
    return joinLowerCased(text, u'-');
}
