#pragma once

#include "Marbletab/Models/ClipboardStatistics.h"
#include "Marbletab/Views/Statistics/AnalyticsTimePeriod.h"

#include <QList>
#include <QLocale>
#include <QString>

#include <functional>
#include <optional>

// What the statistics window shows, worked out from the record without painting.
namespace AnalyticsSummary {

struct Card {
    QString title;
    QString value;
    QString icon;
    // The content type whose theme colour tints the icon (fixed per card).
    ContentType tint;
    friend bool operator==(const Card&, const Card&) = default;
};

struct TypeShare {
    ContentType type;
    double percent;
    QString text;   // "33.3%"
};

struct HourCell {
    int hour;
    qint64 count;
    // The accent's opacity, count ÷ the busiest hour's count; none for an hour without captures.
    std::optional<double> accentOpacity;
    QString toolTip;   // "3 clips at 9:00"
};

qint64 clipCount(const ClipboardStatistics& statistics, AnalyticsTimePeriod period);
// "2PM"; "N/A" without a busiest hour.
QString peakHourText(std::optional<int> hour, const QLocale& locale = QLocale::system());

// The six summary cards, in their order.
QList<Card> cards(const ClipboardStatistics& statistics, AnalyticsTimePeriod period, std::optional<int> peakHour,
                  const QLocale& locale = QLocale::system());
// One row per type with captures, in the types' order.
QList<TypeShare> typeShares(const std::function<double(ContentType)>& percentage);
// The 24 hours, 0 to 23.
QList<HourCell> hourCells(const QMap<int, qint64>& hourlyDistribution);

} // namespace AnalyticsSummary
