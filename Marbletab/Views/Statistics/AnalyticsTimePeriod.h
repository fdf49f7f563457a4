#pragma once

#include "Marbletab/Utilities/EnumText.h"

#include <QString>

#include <array>

// The period the statistics window's first card counts.
enum class AnalyticsTimePeriod { today, week, month, all };

inline constexpr std::array<AnalyticsTimePeriod, 4> allAnalyticsTimePeriods{
    AnalyticsTimePeriod::today, AnalyticsTimePeriod::week, AnalyticsTimePeriod::month, AnalyticsTimePeriod::all};

// The stored form is the title: "Today", "Week", "Month", "All Time".
QString toString(AnalyticsTimePeriod period);
template <>
std::optional<AnalyticsTimePeriod> fromString<AnalyticsTimePeriod>(QStringView text);
