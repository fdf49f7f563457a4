#pragma once

#include "Marbletab/Utilities/EnumText.h"

#include <QString>

#include <array>
#include <optional>

// The "Older than" choice of the clear-history picker. Stored and identified by raw value.
enum class AgePreset { any, day, week, month, quarter };

inline constexpr std::array<AgePreset, 5> allAgePresets{AgePreset::any, AgePreset::day, AgePreset::week,
                                                        AgePreset::month, AgePreset::quarter};

QString toString(AgePreset preset);
template <>
std::optional<AgePreset> fromString<AgePreset>(QStringView text);

// "Any age", "Older than 24 hours", …
QString title(AgePreset preset);
// The age in seconds beyond which an item counts as old; none for `any`.
std::optional<qint64> ageSeconds(AgePreset preset);
// The retention in days the preset stands for (1, 7, 30, 90); none for `any`.
std::optional<int> retentionDays(AgePreset preset);
