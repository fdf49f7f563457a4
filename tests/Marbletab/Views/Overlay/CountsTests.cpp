// The footer's counters, the count card's rows and the disk estimate, on a fixed clock and zone.
#include "Marbletab/Persistence/StorageManager.h"
#include "Marbletab/Utilities/TextUtilities.h"
#include "Marbletab/Views/Overlay/CountDetailModel.h"
#include "Marbletab/Views/Overlay/FooterCounters.h"
#include "OverlayTestSupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace overlaytest;

namespace {

// Zone and locale are fixed, so the expected days do not depend on the machine's settings;
// berlin() builds its instants in the same zone.
const Calendar kBerlin{QTimeZone("Europe/Berlin"), QLocale(QLocale::German)};

QDateTime berlin(int day, int hour, int minute = 0)
{
    return QDateTime(QDate(2026, 3, day), QTime(hour, minute), QTimeZone("Europe/Berlin"));
}

} // namespace

// Today is a calendar day, not a span that ends at the clock: at noon on the 5th the copy from
// 23:59 that evening counts already, along with the one from midnight. So both noon and 0:00 give
// 2. At 23:59 on the 4th just the first item counts.
TEST(FooterCounters, TodayFollowsTheClockAcrossMidnight)
{
    // The copy times of the listed items.
    const std::vector<qint64> shown{berlin(4, 23, 59).toMSecsSinceEpoch(), berlin(5, 0, 0).toMSecsSinceEpoch(),
                                    berlin(5, 23, 59).toMSecsSinceEpoch()};
    std::vector<qint64> twice = shown;
    twice.push_back(shown[1]); // an item listed in two search sections counts twice

    struct Case {
        QDateTime now;
        int today;
        int twice;
    };
    for (const Case& c : {Case{berlin(5, 12), 2, 3}, Case{berlin(5, 0, 0), 2, 3}, Case{berlin(6, 0, 1), 0, 0},
                          Case{berlin(4, 23, 59), 1, 1}}) {
        SCOPED_TRACE(c.now.toString(Qt::ISODate).toStdString());
        const FooterCounters counters(c.now, kBerlin);
        EXPECT_EQ(counters.todayItemCount(shown), c.today);
        EXPECT_EQ(counters.todayItemCount(twice), c.twice);
    }
    // Same instants, another zone: the day is the calendar's (18:00 in Berlin is 02:00 tomorrow in Tokyo).
    const Calendar tokyo{QTimeZone("Asia/Tokyo"), QLocale(QLocale::Japanese)};
    EXPECT_EQ(FooterCounters(berlin(5, 18), kBerlin).todayItemCount(shown), 2);
    // Tokyo's 6th runs from 16:00 on the 5th to 16:00 on the 6th in Berlin time. Of the three
    // copies just the one from 23:59 on the 5th falls inside it.
    EXPECT_EQ(FooterCounters(berlin(5, 18), tokyo).todayItemCount(shown), 1);
}

TEST(FooterCounters, TypesPinnedLabelsAndPresence)
{
    const FooterCounters counters(berlin(5, 12), kBerlin);
    ItemList surface{item("t", ContentType::text, berlin(5, 9)), item("c", ContentType::code, berlin(1, 9)),
                     item("u", ContentType::url, berlin(5, 9)), item("i", ContentType::image, berlin(2, 9))};
    const ItemPtr unknown = item("?", ContentType::text, berlin(5, 9));
    // The raw setter stores a type name the application does not know. A TypeCount holds today's
    // count first and the total second: the text group gets t and this item from today, and with
    // the code item of the 1st three in all.
    unknown->setContentTypeRaw(QStringLiteral("hologram"));
    surface.push_back(unknown);
    surface.back()->setIsPinned(true);
    surface[1]->setIsPinned(true);

    using TC = FooterCounters::TypeCount;
    EXPECT_EQ(counters.typeCounts(surface, {ContentType::text, ContentType::code, ContentType::color,
                                            ContentType::email, ContentType::phone}),
              (TC{2, 3})) << "an unknown stored type counts as text";
    EXPECT_EQ(counters.typeCounts(surface, {ContentType::file}), (TC{0, 0}));
    const auto breakdown = counters.typeBreakdown(surface);
    EXPECT_EQ(breakdown.value(OverlayFilter::text), (TC{2, 3}));
    EXPECT_EQ(breakdown.value(OverlayFilter::links), (TC{1, 1}));
    EXPECT_EQ(breakdown.value(OverlayFilter::images), (TC{0, 1}));
    EXPECT_EQ(breakdown.value(OverlayFilter::files), (TC{0, 0}));
    EXPECT_EQ(FooterCounters::pinnedItemCount(surface), 2);

    EXPECT_EQ(FooterCounters::countAccessibilityLabel(true, 12, "Work", 3, 1), "12 items in Work, 3 shown");
    EXPECT_EQ(FooterCounters::countAccessibilityLabel(true, 1, "Work", 1, 1), "1 items in Work, 1 shown");
    EXPECT_EQ(FooterCounters::countAccessibilityLabel(false, 40, "History", 7, 2), "2 shown today, 40 in history");

    struct Presence {
        qint64 chromeOverride;
        bool showToolbar;
        bool visible;
    };
    // 0 follows the toolbar setting, 1 hides the footer against it and 2 shows it against it.
    // Numbers outside these, here 7 and -1, act like 0.
    for (const Presence& p : {Presence{0, true, true}, Presence{0, false, false}, Presence{1, true, false},
                              Presence{2, false, true}, Presence{7, true, true}, Presence{-1, false, false}})
        EXPECT_EQ(FooterCounters::isFooterVisible(p.chromeOverride, p.showToolbar), p.visible)
            << p.chromeOverride << " " << p.showToolbar;
}

// Two rows depend on the inputs. The saved row appears for history when the pinned count is above
// zero; the filtered row appears when the filtered count differs from the surface count, so 40 of
// 40 gives none, while 12 and 55 both give one.
TEST(CountDetail, RowsForEachSurface)
{
    CountDetailModel::Inputs history;
    history.surfaceName = "History";
    history.todayCount = 2;
    history.surfaceCount = 40;
    history.pinnedCount = 0;
    history.filteredCount = 40;
    auto pinned = history;
    pinned.pinnedCount = 5;
    auto filtered = pinned;
    filtered.filteredCount = 12;
    auto searched = history;
    searched.filteredCount = 55; // a search can list more than the surface holds
    CountDetailModel::Inputs work;
    work.surfaceName = "Work";
    work.groupSelected = true;
    work.todayCount = 1;
    work.surfaceCount = 12;
    // Larger than the group's own 12, because saved items are counted over all groups. A group's
    // card has no saved row, so this number must not turn up.
    work.pinnedCount = 30;
    work.filteredCount = 3;

    using Rows = std::vector<CountDetailModel::Row>;
    struct Case {
        const char* name;
        CountDetailModel::Inputs inputs;
        QString title;
        Rows rows;
    };
    const std::vector<Case> cases{
        {"history, nothing saved", history, "History", Rows{{"Shown today", "2"}, {"In history", "40"}}},
        {"history with saved items", pinned, "History",
         Rows{{"Shown today", "2"}, {"In history", "40"}, {"Saved (all groups)", "5"}}},
        {"filtered", filtered, "History",
         Rows{{"Shown today", "2"}, {"In history", "40"}, {"Saved (all groups)", "5"}, {"Showing (filtered)", "12"}}},
        {"search lists more", searched, "History",
         Rows{{"Shown today", "2"}, {"In history", "40"}, {"Showing (filtered)", "55"}}},
        {"a group", work, "Work", Rows{{"Shown today", "1"}, {"In Work", "12"}, {"Showing (filtered)", "3"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CountDetailModel model = CountDetailModel::make(c.inputs);
        EXPECT_EQ(model.title, c.title);
        EXPECT_EQ(model.rows, c.rows);
        ASSERT_EQ(model.typeRows.size(), 4u);
        EXPECT_EQ(model.typeRows[0].filter, OverlayFilter::text);
        EXPECT_EQ(model.typeRows[3].filter, OverlayFilter::files);
    }
    EXPECT_EQ(CountDetailModel::formattedBytes(-5), CountDetailModel::formattedBytes(0));
    EXPECT_NE(CountDetailModel::formattedBytes(1'500'000), CountDetailModel::formattedBytes(1'500));
}

TEST(CountDetail, DiskEstimateFromTheStoreFolder)
{
    QTemporaryDir dir;
    // ASSERT_TRUE returns from the function it stands in, so the lambda must return void, and a
    // failed open ends this call but not the test. The QFile closes when the call ends, which puts
    // the bytes on disk before the size is read.
    const auto write = [&](const QString& name, int bytes) {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(bytes, 'x'));
    };
    write("marbletab.store", 10'000);
    write("marbletab.store-wal", 4'000);
    write("marbletab.store-shm", 1'000);
    write("other.db", 50'000);
    write(".marbletab.store-hidden", 70'000);
    const QString store = dir.filePath("marbletab.store");
    // The store's size is its main file with the -wal and -shm files: 10'000 + 4'000 + 1'000 =
    // 15'000. The other database and the hidden file stay out. The lambda holds store by
    // reference, so store must outlive the estimator.
    const DiskUsageEstimator estimator({[&] { return StorageManager::storageSize(store); }});

    ItemList items{item("héllo"), item("https://example.org", ContentType::url), item("#ff0000", ContentType::color),
                   item("/home/me/report.pdf", ContentType::file)};
    const ItemPtr unknown = item("?!");
    unknown->setContentTypeRaw("hologram");
    items.push_back(unknown);

    DiskUsage noImages = estimator.estimate(items);
    EXPECT_EQ(noImages.total, 15'000);
    // The accented letter takes two bytes, so the first item has 6; the colour has 7 and the
    // unknown type 2, which makes 15.
    EXPECT_EQ(noImages.bytes(OverlayFilter::text), 6 + 7 + 2) << "UTF-8 bytes of text, colour and unknown types";
    EXPECT_EQ(noImages.bytes(OverlayFilter::links), 19);
    EXPECT_EQ(noImages.bytes(OverlayFilter::files), 19);
    EXPECT_EQ(noImages.bytes(OverlayFilter::images), 0) << "no image item: no image bytes";

    items.push_back(item(QString(5000, QChar('i')), ContentType::image));
    DiskUsage withImage = estimator.estimate(items);
    // Images get what the other kinds leave: 15'000 - 53 = 14'947. The 5000 characters of the
    // image's content are not added to the text.
    EXPECT_EQ(withImage.bytes(OverlayFilter::images), 15'000 - 15 - 19 - 19) << "the rest of the store";

    EXPECT_EQ(DiskUsageEstimator::estimate(items, 20).bytes(OverlayFilter::images), 0) << "never below zero";
    const DiskUsage gone = DiskUsageEstimator({[&] { return StorageManager::storageSize(dir.filePath("no/such.store")); }})
                               .estimate(items);
    EXPECT_EQ(gone.total, 0);
    EXPECT_EQ(gone.bytes(OverlayFilter::text), 15) << "text sizes still show";
}

TEST(CountDetail, Utf8LengthMatchesTheEncoder)
{
    const QString samples[] = {QString(), "plain ascii", "héllo wörld", "日本語のテキスト", "emoji 😀👍🏽 mix",
                               QString(QChar(0xD800)) + "lone", QString("end") + QChar(0xDC00), "\u0000nul"};
    // The length must agree with toUtf8() also where UTF-16 units and bytes part ways: a plain
    // emoji is two units and four bytes, and a lone half of such a pair has no encoding of its
    // own, so the encoder's substitute sets the expected length.
    for (const QString& text : samples)
        EXPECT_EQ(utf8Length(text), text.toUtf8().size()) << text.toStdString();
}
