#pragma once

#include "Marbletab/Models/ClipboardItem.h"
#include "Marbletab/Utilities/Calendar.h"
#include "Marbletab/ViewModels/OverlayFilter.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>

#include <memory>
#include <span>
#include <vector>

class ClipboardViewModel;

// The counts of the overlay's footer and its count detail card. Each is a plain pass over its
// list, run afresh whenever the footer or the card is built; "today" is the calendar day of
// `now` in the calendar's time zone.
class FooterCounters {
public:
    using ItemList = std::vector<std::shared_ptr<ClipboardItem>>;
    struct TypeCount {
        int today = 0;
        int total = 0;
        friend bool operator==(const TypeCount&, const TypeCount&) = default;
    };

    FooterCounters(const QDateTime& now, const Calendar& calendar);

    bool isToday(const QDateTime& timestamp) const;
    // Entries of the shown list from today (an item listed twice counts twice), given the copy
    // times of the listed items in milliseconds since 1970.
    int todayItemCount(std::span<const qint64> copiedAt) const;
    // Saved items of every group together.
    static int pinnedItemCount(const ItemList& items);
    // Among the surface's items, those of these types, and those of them from today.
    TypeCount typeCounts(const ItemList& surfaceItems, const QSet<ContentType>& types) const;
    // typeCounts for each filter of the card's breakdown, in one pass.
    QHash<OverlayFilter, TypeCount> typeBreakdown(const ItemList& surfaceItems) const;

    // The count indicator's spoken text (not localised; "items" stays plural).
    static QString countAccessibilityLabel(bool groupSelected, int surfaceCount, const QString& surfaceName,
                                           int filteredCount, int todayCount);
    // Whether the footer shows: chrome override 2 shows it, 1 hides it, anything else defers to
    // "showOverlayToolbar".
    static bool isFooterVisible(qint64 chromeOverride, bool showOverlayToolbar);

private:
    bool isTodayAt(qint64 msecsSinceEpoch) const;

    qint64 dayStart_;
    qint64 dayEnd_;
};

// What the footer shows, built from the view model at each render.
struct FooterModel {
    int todayCount = 0;
    int shownCount = 0;
    bool isPrivacyMode = false;
    QString accessibleLabel;

    static FooterModel make(const ClipboardViewModel& viewModel, const FooterCounters& counters);
    friend bool operator==(const FooterModel&, const FooterModel&) = default;
};
