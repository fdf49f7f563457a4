#pragma once

#include "Marbletab/Utilities/EnumText.h"

#include <QString>

#include <array>

// How a row's paste-shortcut digit is drawn. Stored under "rowNumberBadgeStyle" by raw value.
enum class RowNumberBadgeStyle { bareDigit, chip };

inline constexpr std::array<RowNumberBadgeStyle, 2> allRowNumberBadgeStyles{RowNumberBadgeStyle::bareDigit,
                                                                            RowNumberBadgeStyle::chip};

QString toString(RowNumberBadgeStyle style);
template <>
std::optional<RowNumberBadgeStyle> fromString<RowNumberBadgeStyle>(QStringView text);

// The style a stored value asks for: exactly "bareDigit" gives bareDigit, anything else chip.
RowNumberBadgeStyle rowNumberBadgeStyleOrChip(QStringView stored);
