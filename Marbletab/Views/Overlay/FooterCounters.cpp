/*
 * Counts clipboard items by day, type and saved state, and builds the footer's model from those
 * counts. The constructor turns "today" into two millisecond bounds, so each later day test is a
 * pair of integer comparisons. The bounds never move: an instance kept past midnight still counts
 * the old day, so build a new one for each render.
 */
#include "Marbletab/Views/Overlay/FooterCounters.h"

#include "Marbletab/ViewModels/ClipboardViewModel.h"
#include "Marbletab/Views/Overlay/OverlayFilterSymbol.h"
#include "Marbletab/Views/Overlay/OverlaySettings.h"

#include <algorithm>

FooterCounters::FooterCounters(const QDateTime& now, const Calendar& calendar)
{
    const QDate today = calendar.inZone(now).date();
    dayStart_ = today.startOfDay(calendar.timeZone).toMSecsSinceEpoch();
    // The end is the start of the next date, not the start plus 24 hours, because a day with a
    // clock change can last 23 or 25 hours.
    dayEnd_ = today.addDays(1).startOfDay(calendar.timeZone).toMSecsSinceEpoch();
}

bool FooterCounters::isToday(const QDateTime& timestamp) const
{
    return isTodayAt(timestamp.toMSecsSinceEpoch());
}

bool FooterCounters::isTodayAt(qint64 msecsSinceEpoch) const
{
    // The range is half-open: the first millisecond of today counts, the first of tomorrow does
    // not.
    return dayStart_ <= msecsSinceEpoch && msecsSinceEpoch < dayEnd_;
}

int FooterCounters::todayItemCount(std::span<const qint64> copiedAt) const
{
    return int(std::count_if(copiedAt.begin(), copiedAt.end(), [this](qint64 moment) { return isTodayAt(moment); }));
}

int FooterCounters::pinnedItemCount(const ItemList& items)
{
    int count = 0;
    for (const auto& item : items)
        count += item->isPinned() ? 1 : 0;
    return count;
}

FooterCounters::TypeCount FooterCounters::typeCounts(const ItemList& surfaceItems, const QSet<ContentType>& types) const
{
    TypeCount counts;
    for (const auto& item : surfaceItems) {
        if (!types.contains(item->contentType()))
            continue;
        ++counts.total;
        counts.today += isToday(item->timestamp()) ? 1 : 0;
    }
    return counts;
}

QHash<OverlayFilter, FooterCounters::TypeCount> FooterCounters::typeBreakdown(const ItemList& surfaceItems) const
{
    QHash<OverlayFilter, TypeCount> breakdown;
    // Seeding each breakdown filter with zeros gives the card an entry even for types that have no
    // items.
    for (OverlayFilter filter : breakdownFilters)
        breakdown.insert(filter, {});
    for (const auto& item : surfaceItems) {
        // The reference is used up before the next lookup, since inserting into a QHash can
        // invalidate it.
        TypeCount& counts = breakdown[breakdownFilter(item->contentType())];
        ++counts.total;
        counts.today += isToday(item->timestamp()) ? 1 : 0;
    }
    return breakdown;
}

QString FooterCounters::countAccessibilityLabel(bool groupSelected, int surfaceCount, const QString& surfaceName,
                                                int filteredCount, int todayCount)
{
    // With a group selected, 12 items and 3 after filtering read "12 items in Work, 3 shown".
    // Without one, 5 from today and 40 on the surface read "5 shown today, 40 in history", and
    // filteredCount goes unused.
    if (groupSelected)
        return QString::number(surfaceCount) + QStringLiteral(" items in ") + surfaceName + QStringLiteral(", ") +
               QString::number(filteredCount) + QStringLiteral(" shown");
    return QString::number(todayCount) + QStringLiteral(" shown today, ") + QString::number(surfaceCount) +
           QStringLiteral(" in history");
}

bool FooterCounters::isFooterVisible(qint64 chromeOverride, bool showOverlayToolbar)
{
    return OverlaySettings::isChromeVisible(chromeOverride, showOverlayToolbar);
}

FooterModel FooterModel::make(const ClipboardViewModel& viewModel, const FooterCounters& counters)
{
    FooterModel model;
    model.todayCount = counters.todayItemCount(viewModel.lists().copiedAt());
    model.shownCount = int(viewModel.filteredItems().size());
    model.isPrivacyMode = viewModel.isPrivacyMode();
    model.accessibleLabel = FooterCounters::countAccessibilityLabel(
        viewModel.selectedCollection() != nullptr, viewModel.surface().count(), viewModel.surfaceName(),
        model.shownCount, model.todayCount);
    return model;
}
