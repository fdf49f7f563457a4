// The three demo sets and the sample picture: what each set holds, and that nothing repeats but
// what the tables fix (ids are new, dates follow each build's clock).
#include "Marbletab/Models/ClipboardItem.h"
#include "Marbletab/Services/DemoMode/DemoDataFactory.h"
#include "Marbletab/Services/DemoMode/DemoImage.h"

#include <QImage>
#include <QSet>

#include <gtest/gtest.h>

namespace {

// Checks the item sets a demo factory builds and the sample PNG drawn for them. Each factory gets
// a lambda returning the fixed `now` as its clock, so every date can be checked as an exact number
// of seconds before that instant. Two helpers serve the set tests: one turns items into comparable
// rows that leave out ids, the other checks what demo items must lack and that ids within a set
// are distinct. The picture test decodes the PNG and samples single pixels, since the drawing has
// no structure left to query.
const QDateTime now = QDateTime(QDate(2026, 3, 10), QTime(2, 0), Qt::UTC);

// Positive for a moment before `now`: an item captured at 01:58 gives 120.
qint64 secondsAgo(const QDateTime& moment) { return moment.secsTo(now); }

// Everything a table fixes, without the id and with dates as offsets.
QStringList fixedFields(const std::vector<DemoDataFactory::ItemPtr>& items)
{
    // One row per item, in set order, so comparing two lists also compares order. An item never
    // used gets -1, which keeps it distinct from one used exactly at `now`, which gives 0.
    QStringList rows;
    for (const auto& item : items)
        rows << QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
                    .arg(toString(item->contentType()), item->content(), item->sourceApp().value_or("-"))
                    .arg(secondsAgo(item->timestamp()))
                    .arg(item->lastUsedAt() ? secondsAgo(*item->lastUsedAt()) : -1)
                    .arg(item->useCount())
                    .arg(item->isPinned());
    return rows;
}

// Holds for items fresh from the factory: they belong to no model context yet, and carry no tags,
// collections, notes, rich formats or cleanup and recovery state.
void expectPlainDemoItems(const std::vector<DemoDataFactory::ItemPtr>& items)
{
    QSet<QUuid> ids;
    for (const auto& item : items) {
        ids.insert(item->id());
        EXPECT_EQ(item->modelContext(), nullptr);
        EXPECT_TRUE(item->tags().isEmpty());
        EXPECT_TRUE(item->collectionIDs().isEmpty());
        EXPECT_FALSE(item->notes() || item->rtfData() || item->htmlData() || item->vectorData() || item->vectorUTI()
                     || item->cleanupClock() || item->recoveryToken());
    }
    // The set drops duplicates, so the sizes match only if no two items share an id.
    EXPECT_EQ(ids.size(), qsizetype(items.size()));
}

} // namespace

TEST(DemoData, TheShowcaseSetCoversEveryTypeWithTwoUsedItemsAndOnePinned)
{
    const DemoDataFactory factory([] { return now; });
    const auto items = factory.showcase();
    // Stops the test on a wrong count, because the checks below index up to item 11 and read a
    // twelve-entry table.
    ASSERT_EQ(items.size(), 12u);
    expectPlainDemoItems(items);

    QMap<ContentType, int> kinds;
    for (const auto& item : items)
        ++kinds[item->contentType()];
    // Whole-map equality also fails on a type not listed here; the counts add up to the 12 items.
    EXPECT_EQ(kinds, (QMap<ContentType, int>{{ContentType::text, 3}, {ContentType::code, 2}, {ContentType::url, 1},
                                             {ContentType::email, 1}, {ContentType::phone, 1}, {ContentType::color, 2},
                                             {ContentType::image, 1}, {ContentType::file, 1}}));
    // Seconds before `now`, newest first: from 120 (two minutes) to 561600 (six and a half days).
    const qint64 captured[] = {120, 600, 1800, 7200, 14400, 21600, 36000, 129600, 216000, 302400, 388800, 561600};
    for (size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(secondsAgo(items[i]->timestamp()), captured[i]) << i;
        EXPECT_TRUE(items[i]->sourceApp() && !items[i]->sourceApp()->isEmpty());
        EXPECT_EQ(items[i]->isPinned(), i == 11);
        EXPECT_EQ(items[i]->lastUsedAt().has_value(), i == 2 || i == 11);
    }
    // Last use must fall after capture: item 2 was captured 1800 seconds ago and used 900 seconds
    // ago.
    EXPECT_EQ(secondsAgo(*items[2]->lastUsedAt()), 900);
    EXPECT_EQ(items[2]->useCount(), 4);
    EXPECT_EQ(secondsAgo(*items[11]->lastUsedAt()), 3600);
    EXPECT_EQ(items[11]->useCount(), 9);
    EXPECT_EQ(items[1]->content(), QStringLiteral(R"code(def greet(name: str) -> str: return f"Hi, {name}")code"));
    EXPECT_TRUE(items[2]->content().startsWith("https://") && items[2]->content().endsWith("/widget-kit/pull/482"));

    EXPECT_EQ(items[4]->content(), QStringLiteral("[Image]"));
    ASSERT_TRUE(items[4]->imageData());
    EXPECT_EQ(QImage::fromData(*items[4]->imageData()).size(), QSize(360, 240));
    EXPECT_EQ(items[9]->fileURL(), QStringLiteral("file:///home/demo/Documents/quarterly-report.pdf"));
    EXPECT_EQ(items[9]->fileDisplayName(), QStringLiteral("quarterly-report.pdf"));

    // A second build: the same table, new ids.
    const auto again = factory.showcase();
    EXPECT_EQ(fixedFields(again), fixedFields(items));
    EXPECT_NE(again[0]->id(), items[0]->id());
}

TEST(DemoData, TheMinimalSetRepeatsTheFirstFourShowcaseItemsWithoutTheLinksUse)
{
    const DemoDataFactory factory([] { return now; });
    const auto minimal = factory.minimalSet();
    ASSERT_EQ(minimal.size(), 4u);
    expectPlainDemoItems(minimal);
    QStringList showcase = fixedFields(factory.showcase()).mid(0, 4);
    // The showcase link was used 900 seconds ago and 4 times, so its row can't equal the minimal
    // one. Row 2 is replaced to let the other three be compared whole; the link's missing use is
    // checked separately below.
    showcase[2] = fixedFields({minimal[2]}).first();   // the link differs only by its use
    EXPECT_EQ(fixedFields(minimal), showcase);
    EXPECT_FALSE(minimal[2]->lastUsedAt());
    EXPECT_EQ(minimal[2]->useCount(), 0);
}

TEST(DemoData, TheHeavyHistoryHasFortyItemsSevenMinutesApartFromTenTemplates)
{
    const DemoDataFactory factory([] { return now; });
    const auto items = factory.heavyHistory();
    ASSERT_EQ(items.size(), 40u);
    expectPlainDemoItems(items);
    for (size_t i = 0; i < items.size(); ++i) {
        // Item 0 is 120 seconds old and item 39 is 420 * 39 + 120 = 16500, a little over four and
        // a half hours.
        EXPECT_EQ(secondsAgo(items[i]->timestamp()), 420 * qint64(i) + 120);
        EXPECT_EQ(items[i]->isPinned(), i == 0);
        EXPECT_FALSE(items[i]->lastUsedAt());
        // Comparing with the item ten places back chains each one to its template: 26 matches 16,
        // which matches 6.
        if (i >= 10) {
            EXPECT_EQ(items[i]->contentType(), items[i - 10]->contentType());
            EXPECT_EQ(items[i]->sourceApp(), items[i - 10]->sourceApp());
        }
    }
    EXPECT_EQ(items[0]->content(), QStringLiteral("Standup note #1 — blockers cleared, on track"));
    EXPECT_EQ(items[0]->sourceApp(), QStringLiteral("Slack"));
    // Numbers in generated content count from one, so index 26 gives task 27 and index 11 gives
    // issue 12.
    EXPECT_EQ(items[26]->content(), QStringLiteral("git checkout -b feature/task-27"));
    EXPECT_TRUE(items[11]->content().endsWith("/widget-kit/issues/12"));
    // Colour templates carry no number, so their content is identical in all four rounds.
    for (size_t i : {4, 14, 24, 34})
        EXPECT_EQ(items[i]->content(), QStringLiteral("#3B82F6"));
    for (size_t i : {9, 19, 29, 39})
        EXPECT_EQ(items[i]->content(), QStringLiteral("#10B981"));
    for (size_t i : {8, 18, 28, 38}) {
        EXPECT_EQ(items[i]->contentType(), ContentType::phone);
        // Phone numbers end in the zero-based index, padded to two digits: item 8 ends in "08",
        // item 38 in "38".
        EXPECT_TRUE(items[i]->content().endsWith(QString::asprintf("%02d", int(i))));
    }
    QMap<ContentType, int> kinds;
    for (const auto& item : items)
        ++kinds[item->contentType()];
    // Forty items make four rounds of ten templates, so a count of 8 means two templates of that
    // type and 4 means one.
    EXPECT_EQ(kinds, (QMap<ContentType, int>{{ContentType::text, 8}, {ContentType::url, 8}, {ContentType::code, 8},
                                             {ContentType::color, 8}, {ContentType::email, 4}, {ContentType::phone, 4}}));
}

TEST(DemoImage, TheSamplePictureIsAWindowOnAGradientAndABadSizeGivesNone)
{
    const auto png = DemoImage::sampleScreenshotPNG(360, 240);
    ASSERT_TRUE(png);
    const QImage image = QImage::fromData(*png, "PNG").convertToFormat(QImage::Format_RGB32);
    // Data that fails to decode gives a null image of size 0x0, so this also stops the test before
    // pixels are read.
    ASSERT_EQ(image.size(), QSize(360, 240));
    // Allows 8 steps per channel, which absorbs rounding and the small gradient change between
    // neighbouring rows.
    auto near = [](QColor actual, QColor expected) {
        return std::abs(actual.red() - expected.red()) <= 8 && std::abs(actual.green() - expected.green()) <= 8
            && std::abs(actual.blue() - expected.blue()) <= 8;
    };
    const QColor window = QColor::fromRgbF(0.99f, 0.99f, 1.0f);
    // Rows counted from the top: the gradient's ends, the window, the first bar.
    EXPECT_TRUE(near(image.pixelColor(5, 0), QColor(59, 130, 246)));
    EXPECT_TRUE(near(image.pixelColor(5, 239), QColor(99, 102, 241)));
    EXPECT_TRUE(near(image.pixelColor(300, 120), window));
    // Written as 240 minus a height measured from the bottom edge; this samples row 83 from the
    // top.
    EXPECT_TRUE(near(image.pixelColor(150, 240 - 157), QColor::fromRgbF(0.85f, 0.88f, 0.95f)));
    // The title bar ends in grey minimise, maximise and close marks, as windows here do; its left
    // end is plain window, with no red, yellow and green buttons anywhere.
    const auto marked = [&](int x, int y) { return image.pixelColor(x, y).lightness() < window.lightness() - 60; };
    EXPECT_TRUE(marked(306, 56)) << "the close mark's crossing";
    EXPECT_TRUE(marked(288, 56)) << "the maximise mark's left side";
    // Together with the dark left side, this shows the maximise mark is an outline and not a
    // filled square.
    EXPECT_FALSE(marked(293, 56)) << "inside the maximise mark";
    EXPECT_TRUE(marked(280, 60)) << "the minimise mark";
    for (const int x : {54, 67, 80})
        EXPECT_TRUE(near(image.pixelColor(x, 56), window)) << x;
    int colourful = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Red wraps around the hue circle, hence two ranges. The gradient's blues, at hues of
            // about 217 to 239, fall outside both. Greys have hue -1, which passes the first
            // range, so the saturation test is what excludes them.
            colourful += c.hsvSaturation() > 100 && (c.hsvHue() < 150 || c.hsvHue() > 330);
        }
    EXPECT_EQ(colourful, 0) << "pixels in red, yellow or green";
    EXPECT_TRUE(near(image.pixelColor(280, 240 - 157), window)); // past the bar's end
    // The shadow darkens the background just below the window, not above it.
    EXPECT_LT(image.pixelColor(180, 240 - 33).lightness(), image.pixelColor(5, 240 - 33).lightness() - 5);
    EXPECT_TRUE(near(image.pixelColor(180, 20), image.pixelColor(5, 20)));

    // A zero or negative side yields no data at all, not an empty picture.
    EXPECT_FALSE(DemoImage::sampleScreenshotPNG(0, 240));
    EXPECT_FALSE(DemoImage::sampleScreenshotPNG(360, -1));
}
