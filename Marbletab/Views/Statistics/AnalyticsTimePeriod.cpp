/*
 * Converts periods to titles and back; AnalyticsView uses the title as both the label and the tag
 * of each picker segment, so the two directions have to agree.
 */
#include "Marbletab/Views/Statistics/AnalyticsTimePeriod.h"

QString toString(AnalyticsTimePeriod period)
{
    switch (period) {
    case AnalyticsTimePeriod::today: return QStringLiteral("Today");
    case AnalyticsTimePeriod::week: return QStringLiteral("Week");
    case AnalyticsTimePeriod::month: return QStringLiteral("Month");
    case AnalyticsTimePeriod::all: return QStringLiteral("All Time");
    }
    return {};
}

template <>
std::optional<AnalyticsTimePeriod> fromString<AnalyticsTimePeriod>(QStringView text)
{
    return enumFromString(text, allAnalyticsTimePeriods);
}
