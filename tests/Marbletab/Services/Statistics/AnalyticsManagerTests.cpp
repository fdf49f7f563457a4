// The usage counters against a fixed clock, zone and first weekday: what a capture counts, the
// period counters across day, week and month ends and a zone change, the stored record.
#include "Marbletab/Models/ClipboardItem.h"
#include "Marbletab/Services/Statistics/AnalyticsManager.h"
#include "Marbletab/Utilities/SettingsKeys.h"
#include "Platform/UserDefaults.h"
#include "support/WaitUntil.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

struct Clock {
    QDateTime now;
    QTimeZone zone{QByteArrayLiteral("Europe/Berlin")};
    Qt::DayOfWeek firstDay = Qt::Monday;
};

QDateTime local(int y, int m, int d, int h, int min, const QByteArray& zone = "Europe/Berlin")
{
    return QDateTime(QDate(y, m, d), QTime(h, min), QTimeZone(zone));
}

struct Fixture {
    QTemporaryDir dir;
    platform::UserDefaults defaults{dir.filePath(QStringLiteral("settings.json"))};
    std::shared_ptr<Clock> clock = std::make_shared<Clock>();

    explicit Fixture(QDateTime now = local(2024, 5, 2, 9, 15)) { clock->now = now; }

    std::unique_ptr<AnalyticsManager> make(int saveDelayMs = 60000)
    {
        return std::make_unique<AnalyticsManager>(AnalyticsManager::Dependencies{
            .settings = &defaults,
            .now = [c = clock] { return c->now; },
            .timeZone = [c = clock] { return c->zone; },
            .firstDayOfWeek = [c = clock] { return c->firstDay; },
            .saveDelayMs = saveDelayMs,
        });
    }

    qint64 storedSearches() const
    {
        const auto bytes = stored();
        return bytes ? ClipboardStatistics::decodeFromSettings(*bytes).value().searchCount : -1;
    }

    std::optional<QByteArray> stored() const { return defaults.data(SettingsKeys::clipboardStatistics.key()); }
};

// A kept text capture as the capture pipeline hands it over.
const ClipboardItem& capture(const QString& text, const QDateTime& at, const QString& type = QStringLiteral("text"),
                             std::optional<QString> app = QStringLiteral("Editor"))
{
    static std::vector<std::shared_ptr<ClipboardItem>> made;
    auto item = std::make_shared<ClipboardItem>(QUuid::createUuid(), text, ContentType::text, at);
    item->setContentTypeRaw(type);
    item->setSourceApp(std::move(app));
    made.push_back(item);
    return *item;
}

} // namespace

TEST(AnalyticsManager, CountsCapturesByTypeHourDayAppAndLength)
{
    // Two hours ahead of UTC: the worked example of the stored form.
    Fixture f;
    auto manager = f.make();
    QSignalSpy changes(manager.get(), &AnalyticsManager::statisticsChanged);
    manager->recordClipboard(capture(QString(10, 'a'), local(2024, 5, 2, 9, 15), "text", "A"));
    manager->recordClipboard(capture(QString(20, 'b'), local(2024, 5, 2, 9, 40), "text", "A"));
    manager->recordClipboard(capture(QString(30, 'c'), local(2024, 5, 2, 14, 5), "url", "B"));
    EXPECT_EQ(changes.count(), 3);

    const ClipboardStatistics& s = manager->statistics();
    EXPECT_EQ(s.totalClipboards, 3);
    EXPECT_EQ(s.todayClipboards, 3);
    EXPECT_EQ(s.thisWeekClipboards, 3);
    EXPECT_EQ(s.thisMonthClipboards, 3);
    EXPECT_EQ(s.mostCopiedType, ContentType::text);
    EXPECT_EQ(s.typeDistribution, (QMap<ContentType, qint64>{{ContentType::text, 2}, {ContentType::url, 1}}));
    EXPECT_EQ(s.hourlyDistribution, (QMap<int, qint64>{{9, 2}, {14, 1}}));
    const QDateTime day = QDateTime::fromString(QStringLiteral("2024-05-01T22:00:00Z"), Qt::ISODate);
    EXPECT_EQ(s.dailyHistory, (QMap<QDateTime, qint64>{{day, 3}}));
    EXPECT_EQ(day.toSecsSinceEpoch() - 978307200, 736293600);
    EXPECT_DOUBLE_EQ(s.averageContentLength, 20);
    EXPECT_EQ(s.longestContent, 30);
    EXPECT_EQ(s.shortestContent, 10);
    EXPECT_EQ(s.mostUsedApps, (QMap<QString, qint64>{{"A", 2}, {"B", 1}}));

    EXPECT_EQ(manager->getMostProductiveHour(), 9);
    EXPECT_NEAR(manager->getTypePercentage(ContentType::url), 100.0 / 3, 1e-9);
    EXPECT_EQ(manager->getTypePercentage(ContentType::image), 0);

    // Stored, and read back by the next start.
    manager->saveNow();
    auto again = f.make();
    EXPECT_EQ(again->statistics(), s);
}

TEST(AnalyticsManager, OddTypesNamelessAppsAndGraphemeLengths)
{
    Fixture f;
    auto manager = f.make();
    const QDateTime at = f.clock->now;
    // A family emoji (several code points) and a letter with two combining marks: one character each.
    manager->recordClipboard(capture(QString::fromUtf8("\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D"
                                                       "\xF0\x9F\x91\xA7"),
                                     at, "hologram", std::nullopt));
    manager->recordClipboard(capture(QString::fromUtf8("e\xCC\x81\xCC\xA7"), at, "text", QString()));
    const ClipboardStatistics& s = manager->statistics();
    EXPECT_EQ(s.typeDistribution.value(ContentType::text), 2);
    EXPECT_TRUE(s.mostUsedApps.isEmpty());
    EXPECT_EQ(s.longestContent, 1);
    EXPECT_EQ(s.shortestContent, 1);
}

TEST(AnalyticsManager, SearchesPastesAndTheFullReset)
{
    Fixture f;
    auto manager = f.make();
    manager->recordSearch();
    manager->recordSearch();
    manager->recordPaste();
    manager->recordClipboard(capture("x", f.clock->now));
    EXPECT_EQ(manager->statistics().searchCount, 2);
    EXPECT_EQ(manager->statistics().pasteCount, 1);

    manager->resetAllStatistics();
    EXPECT_EQ(manager->statistics(), ClipboardStatistics());
    manager->saveNow();
    EXPECT_EQ(f.make()->statistics(), ClipboardStatistics());
}

TEST(AnalyticsManager, ChangesAreStoredTogetherWithinASecondAndWhenTheManagerGoes)
{
    Fixture f;
    // The delay the app runs with: a kill loses at most the last second's counts.
    auto manager = f.make(AnalyticsManager::Dependencies{}.saveDelayMs);
    for (int i = 0; i < 3; ++i)
        manager->recordSearch();
    EXPECT_EQ(f.storedSearches(), 0);
    EXPECT_TRUE(testsupport::waitUntil([&] { return f.storedSearches() == 3; }, 5000))
        << "the counts were not stored within a few seconds";

    manager->recordSearch();
    manager.reset();
    EXPECT_EQ(f.storedSearches(), 4);
}

TEST(AnalyticsManager, FirstStartStoresTheEmptyRecordAndAnEmptyHistoryGivesSevenZeroDays)
{
    Fixture f;
    auto manager = f.make();
    ASSERT_TRUE(f.stored());
    EXPECT_EQ(ClipboardStatistics::decodeFromSettings(*f.stored()).value(), ClipboardStatistics());
    EXPECT_FALSE(f.stored()->contains("mostCopiedType"));
    EXPECT_FALSE(manager->getMostProductiveHour());

    const auto days = manager->getLast7DaysActivity();
    ASSERT_EQ(days.size(), 7);
    EXPECT_EQ(days.last().first, QDate(2024, 5, 2).startOfDay(f.clock->zone));
    EXPECT_EQ(days.first().first, QDate(2024, 4, 26).startOfDay(f.clock->zone));
    for (const auto& [day, count] : days)
        EXPECT_EQ(count, 0);
}

// The period counters after the clock moves on, both for a running process (checked before each
// count) and at the next start (the last reset taken from the newest recorded day).
TEST(AnalyticsManager, PeriodCountersResetAtTheEndOfTheirDayWeekAndMonth)
{
    struct Case {
        const char* name;
        QDateTime first, later;
        qint64 today, week, month;   // after one capture at `first` and one at `later`
    };
    const Case cases[] = {
        // 2024-05-02 is a Thursday; weeks start on Monday.
        {"same day", local(2024, 5, 2, 0, 1), local(2024, 5, 2, 23, 59), 2, 2, 2},
        {"next day, same week", local(2024, 5, 2, 23, 59), local(2024, 5, 3, 0, 1), 1, 2, 2},
        {"next week, same month", local(2024, 5, 12, 12, 0), local(2024, 5, 13, 8, 0), 1, 1, 2},
        // Tuesday 30 April to Wednesday 1 May: a week across the turn of the month.
        {"next month, same week", local(2024, 4, 30, 12, 0), local(2024, 5, 1, 8, 0), 1, 2, 1},
        {"next week and month", local(2024, 5, 31, 12, 0), local(2024, 6, 3, 8, 0), 1, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool restart : {false, true}) {
            SCOPED_TRACE(restart ? "across a restart" : "in one process");
            Fixture f(c.first);
            auto manager = f.make();
            manager->recordClipboard(capture("one", c.first));
            f.clock->now = c.later;
            if (restart) {
                manager.reset();
                manager = f.make();
            }
            manager->recordClipboard(capture("two", c.later));
            const ClipboardStatistics& s = manager->statistics();
            EXPECT_EQ(s.totalClipboards, 2);
            EXPECT_EQ(s.todayClipboards, c.today);
            EXPECT_EQ(s.thisWeekClipboards, c.week);
            EXPECT_EQ(s.thisMonthClipboards, c.month);
        }
    }

    // Reading the record is enough: the window opened the next morning shows today at zero.
    Fixture f(local(2024, 5, 2, 12, 0));
    auto manager = f.make();
    manager->recordClipboard(capture("one", f.clock->now));
    f.clock->now = local(2024, 5, 3, 7, 0);
    QSignalSpy changes(manager.get(), &AnalyticsManager::statisticsChanged);
    EXPECT_EQ(manager->statistics().todayClipboards, 0);
    EXPECT_EQ(manager->statistics().thisWeekClipboards, 1);
    EXPECT_EQ(changes.count(), 1);
}

TEST(AnalyticsManager, AZoneChangeKeepsTodayAndShowsTheOldZonesDaysApart)
{
    Fixture f(local(2024, 5, 2, 9, 0));
    auto manager = f.make();
    manager->recordClipboard(capture("one", f.clock->now));

    // Flown to New York the same evening (local date still 2 May) and restarted.
    f.clock->zone = QTimeZone(QByteArrayLiteral("America/New_York"));
    f.clock->now = local(2024, 5, 2, 18, 0, "America/New_York");
    manager.reset();
    manager = f.make();
    manager->recordClipboard(capture("two", f.clock->now));
    const ClipboardStatistics& s = manager->statistics();
    EXPECT_EQ(s.todayClipboards, 2);
    // Each zone's midnight is its own day key; the chart finds only today's in the new zone.
    EXPECT_EQ(s.dailyHistory.size(), 2);
    const auto days = manager->getLast7DaysActivity();
    EXPECT_EQ(days.last().second, 1);
    EXPECT_EQ(days[5].second, 0);
    EXPECT_EQ(s.hourlyDistribution, (QMap<int, qint64>{{9, 1}, {18, 1}}));
}

TEST(AnalyticsManager, AnUnreadableStoredRecordIsLeftUntilTheNextCount)
{
    const QByteArray lacksPasteCount =
        R"({"totalClipboards":1,"todayClipboards":1,"thisWeekClipboards":1,"thisMonthClipboards":1,)"
        R"("typeDistribution":[],"hourlyDistribution":{},"dailyHistory":[],"averageContentLength":0,)"
        R"("longestContent":0,"shortestContent":0,"mostUsedApps":{},"searchCount":0})";
    const QVariant unreadable[] = {QVariant(lacksPasteCount), QVariant(QStringLiteral("not data"))};
    for (const QVariant& value : unreadable) {
        Fixture f;
        f.defaults.set(SettingsKeys::clipboardStatistics.key(), value);
        auto manager = f.make();
        EXPECT_EQ(manager->statistics(), ClipboardStatistics());
        EXPECT_EQ(f.defaults.object(SettingsKeys::clipboardStatistics.key()), value);
        manager->recordSearch();
        manager->saveNow();
        ASSERT_TRUE(f.stored());
        EXPECT_EQ(ClipboardStatistics::decodeFromSettings(*f.stored()).value().searchCount, 1);
    }
}
