/*
 * Turns the statistics record into ready-to-show values: card texts, type shares and hour cells.
 * The functions keep no state and work from their arguments, so AnalyticsView can call them again
 * after each change.
 */
#include "Marbletab/Views/Statistics/AnalyticsSummary.h"

#include <QTime>

#include <algorithm>

namespace AnalyticsSummary {

qint64 clipCount(const ClipboardStatistics& statistics, AnalyticsTimePeriod period)
{
    switch (period) {
    case AnalyticsTimePeriod::today: return statistics.todayClipboards;
    case AnalyticsTimePeriod::week: return statistics.thisWeekClipboards;
    case AnalyticsTimePeriod::month: return statistics.thisMonthClipboards;
    case AnalyticsTimePeriod::all: return statistics.totalClipboards;
    }
    return 0;
}

QString peakHourText(std::optional<int> hour, const QLocale& locale)
{
    if (!hour)
        return QStringLiteral("N/A");
    // Hour 14 becomes "2PM" and hour 0 becomes "12AM"; the AM or PM text comes from the locale.
    return locale.toString(QTime(*hour, 0), QStringLiteral("hAP"));
}

QList<Card> cards(const ClipboardStatistics& statistics, AnalyticsTimePeriod period, std::optional<int> peakHour,
                  const QLocale& locale)
{
    const std::optional<ContentType> most = statistics.mostCopiedType;
    // AnalyticsView::refresh() copies these by position into its six card widgets, so the number
    // of entries here and the number of widgets there must stay equal.
    return {
        {QStringLiteral("Clips — ") + toString(period), QString::number(clipCount(statistics, period)),
         QStringLiteral("doc.on.clipboard"), ContentType::text},
        {QStringLiteral("Most Used Type"), most ? label(*most) : QStringLiteral("N/A"),
         most ? contentTypeSymbol(*most) : QStringLiteral("questionmark"), ContentType::url},
        {QStringLiteral("Avg Length"), QString::asprintf("%.0f chars", statistics.averageContentLength),
         QStringLiteral("text.alignleft"), ContentType::email},
        {QStringLiteral("Searches"), QString::number(statistics.searchCount), QStringLiteral("magnifyingglass"),
         ContentType::code},
        {QStringLiteral("Paste Actions"), QString::number(statistics.pasteCount), QStringLiteral("arrow.up.doc"),
         ContentType::color},
        {QStringLiteral("Peak Hour"), peakHourText(peakHour, locale), QStringLiteral("clock"), ContentType::phone},
    };
}

QList<TypeShare> typeShares(const std::function<double(ContentType)>& percentage)
{
    QList<TypeShare> shares;
    for (ContentType type : allContentTypes) {
        const double percent = percentage(type);
        // Types without a share are left out. A very small share stays in and is rounded in the
        // text, so 0.04 reads "0.0%".
        if (percent > 0)
            shares.append({type, percent, QString::asprintf("%.1f%%", percent)});
    }
    return shares;
}

QList<HourCell> hourCells(const QMap<int, qint64>& hourlyDistribution)
{
    // With an empty map every count below is 0 and nothing is divided by this value. Otherwise it
    // becomes the largest count, which keeps each opacity above 0 and at most 1. With 3 clips at
    // hour 9 and 12 at hour 14, busiest is 12, so hour 9 gets 0.25 and hour 14 gets 1.0.
    qint64 busiest = 1;
    if (!hourlyDistribution.isEmpty())
        busiest = *std::max_element(hourlyDistribution.cbegin(), hourlyDistribution.cend());
    QList<HourCell> cells;
    cells.reserve(24);
    for (int hour = 0; hour < 24; ++hour) {
        // Hours missing from the map read as 0, so there are 24 cells whatever the map holds.
        const qint64 count = hourlyDistribution.value(hour, 0);
        std::optional<double> opacity;
        if (count > 0)
            opacity = double(count) / double(busiest);
        cells.append({hour, count, opacity, QStringLiteral("%1 clips at %2:00").arg(count).arg(hour)});
    }
    return cells;
}

} // namespace AnalyticsSummary
