/*
 * Maps the separator choice to its stored name and to the text it stands for, and joins texts with
 * it. current() reads the choice and the custom text from the settings and passes both to text(),
 * whose result is suited to merge().
 */
#include "Marbletab/Models/TextSeparator.h"

#include "Marbletab/Utilities/SettingsKeys.h"
#include "Platform/UserDefaults.h"

QString toString(TextSeparator separator)
{
    switch (separator) {
    case TextSeparator::newline: return QStringLiteral("newline");
    case TextSeparator::blankLine: return QStringLiteral("blankLine");
    case TextSeparator::space: return QStringLiteral("space");
    case TextSeparator::commaSpace: return QStringLiteral("commaSpace");
    case TextSeparator::tab: return QStringLiteral("tab");
    case TextSeparator::none: return QStringLiteral("none");
    case TextSeparator::custom: return QStringLiteral("custom");
    }
    // Reached only for a value outside the enumerators. Leaving out a default case lets compilers
    // warn when a new enumerator is not handled above.
    return QStringLiteral("newline");
}

template <>
std::optional<TextSeparator> fromString<TextSeparator>(QStringView text)
{
    // Only the values in allTextSeparators are offered for the lookup, so a new enumerator must be
    // added to that array as well or its stored name reads back as unknown.
    return enumFromString(text, allTextSeparators);
}

QString TextSeparators::current()
{
    return current(platform::UserDefaults::standard());
}

QString TextSeparators::current(const platform::UserDefaults& defaults)
{
    // The custom text is read whatever the choice is; text() ignores it unless the choice is
    // `custom`.
    return text(fromString<TextSeparator>(SettingsKeys::mergedTextSeparator.read(defaults)).value_or(TextSeparator::newline),
                SettingsKeys::mergedTextSeparatorCustom.read(defaults));
}

QString TextSeparators::text(TextSeparator separator, const QString& custom)
{
    switch (separator) {
    case TextSeparator::newline: return QStringLiteral("\n");
    case TextSeparator::blankLine: return QStringLiteral("\n\n");
    case TextSeparator::space: return QStringLiteral(" ");
    case TextSeparator::commaSpace: return QStringLiteral(", ");
    case TextSeparator::tab: return QStringLiteral("\t");
    case TextSeparator::none: return QString();
    case TextSeparator::custom: return custom;
    }
    return QStringLiteral("\n");
}

QString TextSeparators::merge(const QStringList& texts, const QString& separator)
{
    QString result;
    bool first = true;
    for (const QString& text : texts) {
        // Skipped before the separator is added, so empty texts leave no doubled or trailing
        // separators: "a", "" and "b" with ", " give "a, b". If all texts are empty, so is the
        // result.
        if (text.isEmpty())
            continue;
        if (!first)
            result += separator;
        result += text;
        first = false;
    }
    return result;
}
