// Query parsing, item matching and the date phrases of a query.
#include "ViewModelTestSupport.h"

#include "Marbletab/ViewModels/SearchQuery.h"

#include <gtest/gtest.h>

using VM = ClipboardViewModel;

// Exercises the search query from three sides: splitting typed text into tags and free text,
// matching an item against a text and an optional date range, and turning date phrases into
// ranges. Most tests run a table of cases through SearchQuery and stream the query or text into
// the assertion, so a failure names its case. The date tests hand the detector a fixed clock and a
// calendar with its own zone and locale, so their results do not depend on the machine or the day.
// Ranges include their start and exclude their end throughout.
TEST(QueryParsing, SplitsTagsFromFreeText)
{
    struct Case {
        QString query;
        QStringList tags;
        QString text;
    };
    const Case cases[] = {
        {QStringLiteral("#Work #work"), {QStringLiteral("work")}, QString()},
        {QStringLiteral("  \n\t "), {}, QString()},
        {QStringLiteral("#"), {}, QString()},
        {QStringLiteral("foo   bar\nbaz"), {}, QStringLiteral("foo bar baz")},
        {QStringLiteral("#ToDo invoice # march #todo"), {QStringLiteral("todo")}, QStringLiteral("invoice march")},
        {QStringLiteral("c# a#b #Über"), {QStringLiteral("über")}, QStringLiteral("c# a#b")},
    };
    for (const auto& c : cases) {
        const VM::ParsedQuery parsed = SearchQuery::parse(c.query);
        EXPECT_EQ(parsed.tags, c.tags) << c.query.toStdString();
        EXPECT_EQ(parsed.text, c.text) << c.query.toStdString();
    }
}

TEST(QueryMatching, TestsEachTextOfTheItemThenTheDateRange)
{
    const QDateTime copied(QDate(2026, 5, 20), QTime(9, 0), Qt::UTC);
    // The two blanks after "Meeting" are deliberate: a case below relies on the content being
    // matched as written, without collapsing them.
    ClipboardItem item(QUuid::createUuid(), QStringLiteral("Meeting  notes for Café"), ContentType::image, copied);
    item.setTags({QStringLiteral("Project-X")});
    item.setSourceApp(QStringLiteral("Firefox"));
    item.setNotes(QStringLiteral("from the kickoff"));
    const VM::DateRange coveringRange{copied.addSecs(-60), copied.addSecs(60)};
    // Ends exactly at the moment of copying, which the range must not include.
    const VM::DateRange rangeEndingAtCopy{copied.addSecs(-60), copied};

    struct Case {
        QString text;
        std::optional<VM::DateRange> range;
        bool matches;
    };
    // "unrelated" occurs in none of the item's texts, so in the last two cases the range alone
    // decides.
    const Case cases[] = {
        {QStringLiteral("meeting"), std::nullopt, true},
        {QStringLiteral("IMAGE"), std::nullopt, true},          // the type label
        {QStringLiteral("project-x"), std::nullopt, true},      // a tag
        {QStringLiteral("firefox"), std::nullopt, true},        // the source application
        {QStringLiteral("kickoff"), std::nullopt, true},        // the notes
        {QStringLiteral("meeting notes"), std::nullopt, false}, // two blanks in the content
        {QStringLiteral("cafe"), std::nullopt, false},          // diacritics count
        {QString(), std::nullopt, false},                       // an empty text is in nothing
        {QStringLiteral("unrelated"), coveringRange, true},     // the date alone
        {QStringLiteral("unrelated"), rangeEndingAtCopy, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SearchQuery::itemMatches(item, c.text, c.range), c.matches) << c.text.toStdString();

    const ClipboardItem bare(QUuid::createUuid(), QStringLiteral("x"), ContentType::text, copied);
    EXPECT_FALSE(SearchQuery::itemMatches(bare, QStringLiteral(" "), std::nullopt)) << "absent app and notes are empty";
}

TEST(QueryMatching, TagsMatchWholeAndIgnoreCase)
{
    const QStringList itemTags{QStringLiteral("Work"), QStringLiteral("Invoices")};
    // Asking for no tags is met by every item, so a query without tags excludes nothing.
    EXPECT_TRUE(SearchQuery::itemHasAllTags(itemTags, {}));
    EXPECT_TRUE(SearchQuery::itemHasAllTags(itemTags, {QStringLiteral("invoices"), QStringLiteral("work")}));
    // "invoice" is only the beginning of "Invoices", and a partial tag is not enough.
    EXPECT_FALSE(SearchQuery::itemHasAllTags(itemTags, {QStringLiteral("invoice")}));
    EXPECT_FALSE(SearchQuery::itemHasAllTags(itemTags, {QStringLiteral("work"), QStringLiteral("home")}));
    EXPECT_FALSE(SearchQuery::itemHasAllTags({}, {QStringLiteral("work")}));
}

namespace {

// The named zone lets the UTC offset follow summer time, and the default of midnight gives the
// borders of a day.
QDateTime berlin(int year, int month, int day, int hour = 0, int minute = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), QTimeZone("Europe/Berlin"));
}

} // namespace

TEST(QueryDates, PhrasesGiveADayAnHourOrAPeriod)
{
    // Wednesday 1 April 2026, 15:00 in Berlin; summer time began on Sunday 29 March.
    const QDateTime now = berlin(2026, 4, 1, 15);
    // The zone decides where a day begins and the locale where a week begins.
    const Calendar britain{QTimeZone("Europe/Berlin"), QLocale(QLocale::English, QLocale::UnitedKingdom)};
    const DatePhraseDetector detector([now] { return now; }, britain);

    struct Case {
        QString text;
        std::optional<VM::DateRange> range;
    };
    // Used for weeks and months too. Both borders are given as local midnights instead of adding
    // 24 hours, which would miss the end of 29 March by an hour.
    const auto day = [](const QDateTime& start, const QDateTime& end) { return VM::DateRange{start, end}; };
    // A clock time stands for the hour around it: 17:00 gives 16:30 to 17:30.
    const auto hourAround = [](const QDateTime& moment) {
        return VM::DateRange{moment.addSecs(-1800), moment.addSecs(1800)};
    };
    // A bare weekday may be today, while "last" steps back a week: 1 April against 25 March. A
    // date without a year moves to the past, but a clock time stays on its day even when still
    // ahead, as 5pm does at 15:00.
    const Case cases[] = {
        {QStringLiteral("yesterday"), day(berlin(2026, 3, 31), berlin(2026, 4, 1))},
        {QStringLiteral("  Today  "), day(berlin(2026, 4, 1), berlin(2026, 4, 2))},
        {QStringLiteral("notes from sunday"), day(berlin(2026, 3, 29), berlin(2026, 3, 30))}, // a 23-hour day
        {QStringLiteral("wednesday"), day(berlin(2026, 4, 1), berlin(2026, 4, 2))},
        {QStringLiteral("last wednesday"), day(berlin(2026, 3, 25), berlin(2026, 3, 26))},
        {QStringLiteral("March 5"), day(berlin(2026, 3, 5), berlin(2026, 3, 6))},
        {QStringLiteral("5th dec"), day(berlin(2025, 12, 5), berlin(2025, 12, 6))}, // not in the future
        {QStringLiteral("mar 5, 2024"), day(berlin(2024, 3, 5), berlin(2024, 3, 6))},
        {QStringLiteral("2026-02-28"), day(berlin(2026, 2, 28), berlin(2026, 3, 1))},
        {QStringLiteral("5pm"), hourAround(berlin(2026, 4, 1, 17))},
        {QStringLiteral("yesterday at 9:30 am"), hourAround(berlin(2026, 3, 31, 9, 30))},
        {QStringLiteral("report 17:45"), hourAround(berlin(2026, 4, 1, 17, 45))},
        {QStringLiteral("last week"), day(berlin(2026, 3, 23), berlin(2026, 3, 30))},  // weeks start on Monday here
        {QStringLiteral("this week"), day(berlin(2026, 3, 30), berlin(2026, 4, 6))},
        {QStringLiteral("last month"), day(berlin(2026, 3, 1), berlin(2026, 4, 1))},
        {QStringLiteral("pm"), std::nullopt},                // fewer than three characters
        {QStringLiteral("may"), std::nullopt},               // a month name alone
        {QStringLiteral("february 30"), std::nullopt},       // no such day
        {QStringLiteral("25:00"), std::nullopt},
        {QStringLiteral("todays list"), std::nullopt},       // whole words only
    };
    for (const auto& c : cases) {
        const auto range = SearchQuery::dateRange(c.text, detector);
        // Must stop the test on a mismatch, because the expected range is dereferenced below
        // whenever a range was found.
        ASSERT_EQ(range.has_value(), c.range.has_value()) << c.text.toStdString();
        if (range) {
            EXPECT_EQ(range->start, c.range->start) << c.text.toStdString();
            EXPECT_EQ(range->end, c.range->end) << c.text.toStdString();
        }
    }
}

TEST(QueryDates, WeeksFollowTheLocaleAndDaysTheZone)
{
    // 01:30 UTC is 21:30 of the previous evening in New York, so taking the day from UTC would
    // give 1 April as today.
    const QDateTime now = QDateTime(QDate(2026, 4, 1), QTime(1, 30), Qt::UTC); // still 31 March in New York
    const Calendar newYork{QTimeZone("America/New_York"), QLocale(QLocale::English, QLocale::UnitedStates)};
    const DatePhraseDetector detector([now] { return now; }, newYork);
    const auto at = [](int month, int day) {
        return QDateTime(QDate(2026, month, day), QTime(0, 0), QTimeZone("America/New_York"));
    };

    const auto today = SearchQuery::dateRange(QStringLiteral("today"), detector);
    ASSERT_TRUE(today);
    EXPECT_EQ(*today, (VM::DateRange{at(3, 31), at(4, 1)}));
    const auto thisWeek = SearchQuery::dateRange(QStringLiteral("this week"), detector);
    ASSERT_TRUE(thisWeek);
    // 31 March is a Tuesday. Its week runs from Sunday 29 March up to Sunday 5 April; a Monday
    // start would give 30 March to 6 April.
    EXPECT_EQ(*thisWeek, (VM::DateRange{at(3, 29), at(4, 5)})) << "US weeks start on Sunday";
}
