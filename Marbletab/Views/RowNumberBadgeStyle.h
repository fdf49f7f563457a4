#pragma once

#include "Marbletab/Utilities/EnumText.h"

#include <QString>

// How a row's number badge is drawn: stored by case name under "rowNumberBadgeStyle".
enum class RowNumberBadgeStyle { bareDigit, chip };
inline constexpr std::array<RowNumberBadgeStyle, 2> allRowNumberBadgeStyles{RowNumberBadgeStyle::bareDigit,
                                                                            RowNumberBadgeStyle::chip};

QString toString(RowNumberBadgeStyle style);
template <>
std::optional<RowNumberBadgeStyle> fromString<RowNumberBadgeStyle>(QStringView text);
