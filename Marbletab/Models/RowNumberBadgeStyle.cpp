/*
 * Converts badge styles to and from their stored names.
 */
#include "Marbletab/Models/RowNumberBadgeStyle.h"

QString toString(RowNumberBadgeStyle style)
{
    switch (style) {
    case RowNumberBadgeStyle::bareDigit: return QStringLiteral("bareDigit");
    case RowNumberBadgeStyle::chip: return QStringLiteral("chip");
    }
    return QStringLiteral("chip");
}

template <>
std::optional<RowNumberBadgeStyle> fromString<RowNumberBadgeStyle>(QStringView text)
{
    return enumFromString(text, allRowNumberBadgeStyles);
}

// Compares directly instead of going through fromString, so a style added later reads as chip
// until it is handled here.
RowNumberBadgeStyle rowNumberBadgeStyleOrChip(QStringView stored)
{
    return stored == u"bareDigit" ? RowNumberBadgeStyle::bareDigit : RowNumberBadgeStyle::chip;
}
