// The statistics window against a real manager with a fixed clock: what each card, row, bar and
// cell shows, live updates, the period control, and the window's lifecycle.
#include "AnalyticsFixture.h"

#include "Marbletab/Views/Common/SegmentedPicker.h"
#include "Marbletab/Views/Statistics/AnalyticsSummary.h"
#include "Marbletab/Views/Statistics/ActivityChart.h"
#include "Marbletab/Views/Statistics/AnalyticsView.h"
#include "Marbletab/Views/Statistics/AnalyticsWindowController.h"
#include "Marbletab/Views/Statistics/HourlyHeatMap.h"
#include "Marbletab/Views/Statistics/StatCard.h"
#include "Marbletab/Views/Statistics/TypeDistributionView.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLabel>

#include <gtest/gtest.h>

namespace {

// Checks the statistics window at three levels: the view over a real manager, the summary
// functions on plain values, and the controller that opens and closes the window. The helpers
// flatten what the view holds into values that compare in one step, a card becoming "title: value
// [icon]". Captures go through the fixture into the manager, and the view is then read with no
// refresh call in between, so the comparisons also test that updates arrive by themselves.
QStringList shown(const AnalyticsView& view)
{
    QStringList cards;
    for (StatCard* card : view.cards())
        cards << card->titleLabel()->text() + ": " + card->valueLabel()->text() + " [" + card->card().icon + "]";
    return cards;
}

QList<qreal> bars(const AnalyticsView& view)
{
    return view.activityChart().counts();
}

} // namespace

TEST(AnalyticsWindow, EmptyStatisticsReadAsZeroAndNA)
{
    AnalyticsFixture f;
    AnalyticsView view(*f.manager);
    EXPECT_EQ(shown(view), (QStringList{"Clips — Week: 0 [doc.on.clipboard]", "Most Used Type: N/A [questionmark]",
                                        "Avg Length: 0 chars [text.alignleft]", "Searches: 0 [magnifyingglass]",
                                        "Paste Actions: 0 [arrow.up.doc]", "Peak Hour: N/A [clock]"}));
    EXPECT_TRUE(view.typeDistribution()->shares().isEmpty());
    // A day without captures still has its bar, at zero, so the chart keeps seven places.
    EXPECT_EQ(bars(view), QList<qreal>(7, 0));
    ASSERT_EQ(view.heatMap()->cells().size(), 24);
    for (const auto& cell : view.heatMap()->cells()) {
        // An hour without captures has no opacity at all rather than an opacity of zero, and its
        // fill falls back to a faint colour of about 0.1 alpha.
        EXPECT_FALSE(cell.accentOpacity);
        EXPECT_EQ(cell.toolTip, QStringLiteral("0 clips at %1:00").arg(cell.hour));
        EXPECT_NEAR(view.heatMap()->fillColor(cell.hour).alphaF(), 0.1, 0.01);
    }
}

TEST(AnalyticsWindow, FollowsTheRecordLiveAndOnlyTheFirstCardFollowsThePeriod)
{
    AnalyticsFixture f;
    // Last week (same month), yesterday and today.
    f.capture(ContentType::text, f.now.addDays(-7), QString(10, 'a'));
    f.capture(ContentType::url, f.now.addDays(-1), QString(20, 'b'));
    AnalyticsView view(*f.manager);
    // The view is never shown, so it is given a size here for the bar widths measured below.
    view.resize(700, 600);
    f.capture(ContentType::image, f.now.addSecs(-3600), QString(30, 'c'));   // while the window is open
    f.manager->recordSearch();

    const auto cards = shown(view);
    // capture() leaves the clock where it is, unlike fillMonth(), so no new week begins between
    // the captures and the one dated seven days back counts too.
    EXPECT_EQ(cards[0], QStringLiteral("Clips — Week: 3 [doc.on.clipboard]"));   // the fixture never zeroes periods
    // (10 + 20 + 30) / 3 = 20: the text of the image item counts like the others.
    EXPECT_EQ(cards[2], QStringLiteral("Avg Length: 20 chars [text.alignleft]"));
    EXPECT_EQ(cards[3], QStringLiteral("Searches: 1 [magnifyingglass]"));
    // The first two words are compared and the hour is left out, since its text depends on the
    // locale.
    EXPECT_EQ(cards[5].section(' ', 0, 1), QStringLiteral("Peak Hour:"));

    const QStringList others = shown(view).mid(1);
    // The view starts on the week, so the week comes last: that way each click, including that
    // one, changes the selection.
    const std::pair<AnalyticsTimePeriod, qint64> periods[] = {
        {AnalyticsTimePeriod::today, f.manager->statistics().todayClipboards},
        {AnalyticsTimePeriod::month, f.manager->statistics().thisMonthClipboards},
        {AnalyticsTimePeriod::all, 3},
        {AnalyticsTimePeriod::week, f.manager->statistics().thisWeekClipboards},
    };
    for (const auto& [period, count] : periods) {
        view.periodPicker()->segment(toString(period))->click();
        EXPECT_EQ(view.selectedPeriod(), period);
        EXPECT_EQ(view.cards()[0]->titleLabel()->text(), QStringLiteral("Clips — ") + toString(period));
        EXPECT_EQ(view.cards()[0]->valueLabel()->text(), QString::number(count));
        // The other five cards were read before the first click and must stay as they were.
        EXPECT_EQ(shown(view).mid(1), others);
    }

    // One row per type with captures, in the types' order, a third each.
    const auto shares = view.typeDistribution()->shares();
    ASSERT_EQ(shares.size(), 3);
    EXPECT_EQ(shares[0].type, ContentType::text);
    EXPECT_EQ(shares[1].type, ContentType::url);
    EXPECT_EQ(shares[2].type, ContentType::image);
    EXPECT_EQ(shares[1].text, QStringLiteral("33.3%"));
    // The fill is measured against its own track, so the check holds for whatever width the layout
    // gives the row.
    EXPECT_NEAR(view.typeDistribution()->fillRect(1).width(), view.typeDistribution()->trackRect(1).width() / 3, 0.5);

    // The chart: six days ago first, today last.
    QList<qreal> expected(7, 0);
    // A capture's place is 6 minus its age in days: yesterday's goes to 5 and today's to 6. The
    // one from seven days ago would land at -1, before the first bar, so it is missing here though
    // the cards count it.
    expected[5] = 1;
    expected[6] = 1;
    EXPECT_EQ(bars(view), expected);
    EXPECT_EQ(view.activityChart().dayNames().size(), 7);
}

TEST(AnalyticsSummary, CardsSharesAndHourCells)
{
    ClipboardStatistics statistics;
    statistics.mostCopiedType = ContentType::url;
    statistics.averageContentLength = 41.6;
    // No widget is needed here: the statistics, the peak hour (14) and the locale are all passed
    // in, so the texts don't depend on the machine. The average of 41.6 is shown rounded, as 42.
    const auto cards = AnalyticsSummary::cards(statistics, AnalyticsTimePeriod::all, 14, QLocale(QLocale::English));
    EXPECT_EQ(cards[1].value, QStringLiteral("URL"));
    EXPECT_EQ(cards[1].icon, QStringLiteral("link"));
    EXPECT_EQ(cards[1].tint, ContentType::url);
    EXPECT_EQ(cards[2].value, QStringLiteral("42 chars"));
    EXPECT_EQ(cards[5].value, QStringLiteral("2PM"));
    EXPECT_EQ(AnalyticsSummary::peakHourText(0, QLocale(QLocale::English)), QStringLiteral("12AM"));

    // Opacity is the hour's count over the busiest hour's: 1 / 4 = 0.25 at nine and 4 / 4 = 1 at
    // fifteen. Hours missing from the input still get a cell, so the list can be indexed by hour.
    const auto cells = AnalyticsSummary::hourCells({{9, 1}, {15, 4}});
    EXPECT_DOUBLE_EQ(*cells[9].accentOpacity, 0.25);
    EXPECT_DOUBLE_EQ(*cells[15].accentOpacity, 1.0);
    EXPECT_EQ(cells[9].toolTip, QStringLiteral("1 clips at 9:00"));
    EXPECT_FALSE(cells[10].accentOpacity);
    // Periods are parsed from the name shown to people, so the enumerator's own spelling is not
    // accepted.
    EXPECT_EQ(fromString<AnalyticsTimePeriod>(u"All Time"), AnalyticsTimePeriod::all);
    EXPECT_FALSE(fromString<AnalyticsTimePeriod>(u"all"));
}

TEST(AnalyticsWindow, OneWindowBroughtForwardAndANewPageAfterAClose)
{
    AnalyticsFixture f;
    QList<QWidget*> registered, retired;
    int presented = 0;
    AnalyticsWindowController controller({
        .manager = f.manager.get(),
        .settings = &f.defaults,
        .registerOpen = [&](QWidget* window) { registered << window; },
        .retire = [&](QWidget* window) { retired << window; },
        .present = [&](QWidget* window) {
            ++presented;
            window->show();
        },
    });
    controller.show();
    QWidget* window = controller.window();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Analytics — Tovan"));
    EXPECT_EQ(window->objectName(), QStringLiteral("com.kestrelworks.Tovan.analytics"));
    EXPECT_EQ(window->minimumSize(), QSize(480, 360));
    EXPECT_EQ(window->size(), QSize(700, 600));
    // A choice other than the starting one marks this page, so the next show() can be seen to keep
    // it.
    controller.view()->setSelectedPeriod(AnalyticsTimePeriod::month);

    controller.show();
    EXPECT_EQ(controller.window(), window);
    EXPECT_EQ(controller.view()->selectedPeriod(), AnalyticsTimePeriod::month);
    // The same window is registered again on the second show(), so whoever receives it must accept
    // repeats.
    EXPECT_EQ(registered, (QList<QWidget*>{window, window}));
    EXPECT_EQ(presented, 2);

    window->resize(640, 520);
    window->close();
    // No event loop runs in the test, so the deferred deletion has to be delivered by hand. The
    // window pointer must not be used after this.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(retired.size(), 1);
    EXPECT_EQ(controller.window(), nullptr);
    EXPECT_TRUE(f.defaults.data(QStringLiteral("TovanAnalytics")));

    controller.show();
    ASSERT_TRUE(controller.window());
    // The period belonged to the closed page and starts over at the week, while the size comes
    // back as 640 by 520 instead of the first 700 by 600.
    EXPECT_EQ(controller.view()->selectedPeriod(), AnalyticsTimePeriod::week);
    EXPECT_EQ(controller.window()->size(), QSize(640, 520));
}
