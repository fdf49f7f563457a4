/*
 * Turns transform steps into stored names and editor labels and back, and applies one step to a
 * text. A stored token goes through transformStepFromToken, which cuts out the name and hands it
 * to fromString; the resulting step then selects the work in applyTransformStep. Whitespace
 * collapsing and line-break removal share one single-pass helper. Nothing here keeps state between
 * calls.
 */
#include "Marbletab/Models/TransformStep.h"

#include "Marbletab/Utilities/PasteUtilities.h"
#include "Marbletab/Utilities/TextUtilities.h"

QString toString(TransformStep step)
{
    switch (step) {
    case TransformStep::plainText: return QStringLiteral("plainText");
    case TransformStep::uppercase: return QStringLiteral("uppercase");
    case TransformStep::lowercase: return QStringLiteral("lowercase");
    case TransformStep::titleCase: return QStringLiteral("titleCase");
    case TransformStep::camelCase: return QStringLiteral("camelCase");
    case TransformStep::snakeCase: return QStringLiteral("snakeCase");
    case TransformStep::kebabCase: return QStringLiteral("kebabCase");
    case TransformStep::trim: return QStringLiteral("trim");
    case TransformStep::collapseWhitespace: return QStringLiteral("collapseWhitespace");
    case TransformStep::removeLineBreaks: return QStringLiteral("removeLineBreaks");
    }
    // Reached only by a value outside the enumerators. The switch has no default, so a compiler
    // can warn when a new step lacks a case.
    return QStringLiteral("plainText");
}

template <>
std::optional<TransformStep> fromString<TransformStep>(QStringView text)
{
    // Searches the editor's array, so a step left out of that array could not be read back from
    // storage.
    return enumFromString(text, transformStepEditorChoices);
}

QString displayName(TransformStep step)
{
    switch (step) {
    case TransformStep::plainText: return QStringLiteral("Plain Text");
    case TransformStep::uppercase: return QStringLiteral("UPPERCASE");
    case TransformStep::lowercase: return QStringLiteral("lowercase");
    case TransformStep::titleCase: return QStringLiteral("Title Case");
    case TransformStep::camelCase: return QStringLiteral("camelCase");
    case TransformStep::snakeCase: return QStringLiteral("snake_case");
    case TransformStep::kebabCase: return QStringLiteral("kebab-case");
    case TransformStep::trim: return QStringLiteral("Trim");
    case TransformStep::collapseWhitespace: return QStringLiteral("Collapse spaces");
    case TransformStep::removeLineBreaks: return QStringLiteral("Remove line breaks");
    }
    return {};
}

std::optional<TransformStep> transformStepFromToken(QStringView token)
{
    // For U+0001 U+0001 "trim" U+0001 "x", start stops at 2 and end at 6, which slices out "trim".
    // An empty token or one of separators alone gives nullopt.
    constexpr QChar separator(0x0001);
    qsizetype start = 0;
    while (start < token.size() && token[start] == separator)
        ++start;
    if (start == token.size())
        return std::nullopt;
    qsizetype end = token.indexOf(separator, start);
    if (end < 0)
        end = token.size();
    return fromString<TransformStep>(token.sliced(start, end - start));
}

QString collapseSpacesAndTabs(QStringView text)
{
    QString result;
    result.reserve(text.size());
    bool pendingSpace = false;
    for (QChar c : text) {
        if (c == u' ' || c == u'\t') {
            // A space is only noted here and written before the next kept character. Leading
            // blanks note nothing because the result is still empty, and trailing ones are never
            // written: " a \t b " gives "a b".
            pendingSpace = !result.isEmpty();
            continue;
        }
        if (pendingSpace)
            result += u' ';
        pendingSpace = false;
        result += c;
    }
    return result;
}

QString applyTransformStep(TransformStep step, const QString& text)
{
    switch (step) {
    case TransformStep::plainText: return text;
    case TransformStep::uppercase: return upperCased(text);
    case TransformStep::lowercase: return lowerCased(text);
    case TransformStep::titleCase: return capitalized(text);
    case TransformStep::camelCase: return PasteUtilities::toCamelCase(text);
    case TransformStep::snakeCase: return PasteUtilities::toSnakeCase(text);
    case TransformStep::kebabCase: return PasteUtilities::toKebabCase(text);
    case TransformStep::trim: return trimmedWhitespace(text).toString();
    case TransformStep::collapseWhitespace: return collapseSpacesAndTabs(text);
    case TransformStep::removeLineBreaks: {
        // Works on a copy because replace edits in place. "a\r\nb" first becomes "a", two spaces,
        // "b"; collapsing then leaves "a b".
        QString spaced = text;
        spaced.replace(u'\n', u' ').replace(u'\r', u' ');
        return collapseSpacesAndTabs(spaced);
    }
    }
    return text;
}
