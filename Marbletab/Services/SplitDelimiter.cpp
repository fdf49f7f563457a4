/*
 * Turns the split choices into raw strings and back. Parsing compares the input with toString() of
 * each listed choice, so a new enumerator must be added both to the switch and to
 * allSplitDelimiters(), or it will not be parsed.
 */
#include "Marbletab/Services/SplitDelimiter.h"

QString toString(SplitDelimiter delimiter)
{
    switch (delimiter) {
    case SplitDelimiter::newline: return QStringLiteral("newline");
    case SplitDelimiter::comma: return QStringLiteral("comma");
    case SplitDelimiter::tab: return QStringLiteral("tab");
    case SplitDelimiter::custom: return QStringLiteral("custom");
    }
    return {};
}

std::optional<SplitDelimiter> splitDelimiterFromRawValue(QStringView rawValue)
{
    for (SplitDelimiter delimiter : allSplitDelimiters())
        if (rawValue == toString(delimiter))
            return delimiter;
    return std::nullopt;
}

const QList<SplitDelimiter>& allSplitDelimiters()
{
    static const QList<SplitDelimiter> all{SplitDelimiter::newline, SplitDelimiter::comma, SplitDelimiter::tab,
                                           SplitDelimiter::custom};
    return all;
}
