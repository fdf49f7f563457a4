// The history orders (newest copied, most recently used) and the decaying use score of groups.
#include "Marbletab/ViewModels/HistoryOrder.h"
#include "ViewModelTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using VM = ClipboardViewModel;

namespace {

const QDateTime asOf(QDate(2026, 6, 1), QTime(12, 0), Qt::UTC);

// An item copied `copiedDaysAgo` days before asOf, used `uses` times, last `usedDaysAgo` days ago.
VM::ItemPtr item(const QString& name, double copiedDaysAgo, qint64 uses = 0, std::optional<double> usedDaysAgo = {})
{
    auto made = std::make_shared<ClipboardItem>(QUuid::createUuid(), name, ContentType::text,
                                                asOf.addSecs(qint64(-copiedDaysAgo * 86400)));
    made->setUseCount(uses);
    if (usedDaysAgo)
        made->setLastUsedAt(asOf.addSecs(qint64(-*usedDaysAgo * 86400)));
    return made;
}

} // namespace

TEST(Orders, HistoryByCopyOrByLastUse)
{
    const VM::ItemList items{
        item(QStringLiteral("old, used yesterday"), 9, 1, 1.0),
        item(QStringLiteral("new, never used"), 1),
        item(QStringLiteral("tie A"), 5),
        item(QStringLiteral("tie B"), 5),
        item(QStringLiteral("mid, used last week"), 4, 2, 7.0),
        item(QStringLiteral("newest, never used"), 0.5),
    };
    EXPECT_EQ(contents(HistoryOrder::sortedForHistory(items, SortMode::recency)),
              (QStringList{"newest, never used", "new, never used", "mid, used last week", "tie A", "tie B",
                           "old, used yesterday"}));
    EXPECT_EQ(contents(HistoryOrder::sortedForHistory(items, SortMode::mru)),
              (QStringList{"old, used yesterday", "mid, used last week", "newest, never used", "new, never used",
                           "tie A", "tie B"}));
}

// A history kept newest first lists its rows as they stand, until a copy time changed in place
// puts one out of order.
TEST(Orders, HistoryOrderFollowsACopyTimeChangedInPlace)
{
    const VM::ItemList items{item(QStringLiteral("a"), 1), item(QStringLiteral("b"), 2), item(QStringLiteral("c"), 3)};
    HistoryFacts facts;
    facts.sync(items);
    const auto order = [&] {
        QStringList names;
        for (const quint32 row : HistoryOrder::history({0, 1, 2}, facts, SortMode::recency))
            names.append(items[row]->content());
        return names;
    };
    EXPECT_EQ(order(), (QStringList{"a", "b", "c"}));
    items[2]->setTimestamp(asOf);
    facts.refresh(*items[2], ClipboardItem::Fields::timestamp.index);
    EXPECT_EQ(order(), (QStringList{"c", "a", "b"}));
}

TEST(Orders, GroupsByDecayingUseScore)
{
    EXPECT_NEAR(item(QStringLiteral("x"), 50, 3, 40.0)->mostUsedScore(asOf), 3 * std::pow(2.0, -40.0 / 30), 1e-9);

    const VM::ItemList items{
        item(QStringLiteral("never used, newer"), 1),
        item(QStringLiteral("count 0 but a last use"), 3, 0, 2.0),
        item(QStringLiteral("once, now"), 60, 1, 0.0),
        item(QStringLiteral("twice, 30 days ago"), 60, 2, 30.0),
        item(QStringLiteral("never used, older"), 2),
        item(QStringLiteral("three times, 40 days ago"), 60, 3, 40.0), // ≈ 1.19
        item(QStringLiteral("once, used after asOf"), 60, 1, -1.0),     // scores its full count
    };
    // Equal scores of 1 fall back to the later use; equal zero scores to any use, then the copy.
    EXPECT_EQ(contents(HistoryOrder::sortedForReservoir(items, asOf)),
              (QStringList{"three times, 40 days ago", "once, used after asOf", "once, now", "twice, 30 days ago",
                           "count 0 but a last use", "never used, newer", "never used, older"}));
}
