/*
 * Checks the clipboard item model and its content types without a clipboard or a store: names and
 * JSON forms, preview text, date wording, the usage score and object identity. Items are built
 * directly with a given type, so content detection plays no part. The date and score tests pass in
 * a fixed "now", and the formatting ones their locale as well, which keeps their results
 * independent of the machine's clock and settings.
 */
#include "Marbletab/Models/ClipboardItem.h"

#include <nlohmann/json.hpp>

#include <QSet>

#include <gtest/gtest.h>

namespace {
std::shared_ptr<ClipboardItem> textItem(const QString& content)
{
    return std::make_shared<ClipboardItem>(QUuid::createUuid(), content, ContentType::text);
}

// New York lies behind UTC, so one instant can fall on different days in the two zones, and the US
// locale brings the 12-hour clock with AM and PM.
Calendar newYork()
{
    return Calendar{QTimeZone("America/New_York"), QLocale(QLocale::English, QLocale::UnitedStates)};
}

// Reads the numbers as wall-clock time in the calendar's own zone, not in the machine's.
QDateTime at(const Calendar& calendar, int y, int m, int d, int h, int min)
{
    return QDateTime(QDate(y, m, d), QTime(h, min), calendar.timeZone);
}
} // namespace

TEST(ContentType, EveryTypeHasItsNameLabelSymbolAndOneGroup)
{
    for (ContentType type : allContentTypes) {
        const QString name = toString(type);
        EXPECT_EQ(fromString<ContentType>(name), type) << name.toStdString();
        EXPECT_FALSE(label(type).isEmpty()) << name.toStdString();
        EXPECT_FALSE(contentTypeSymbol(type).isEmpty()) << name.toStdString();
        // Counts the groups that hold the type: 0 would mean it belongs nowhere, 2 that groups
        // overlap.
        int groups = 0;
        for (ContentTypeGroup group : allContentTypeGroups)
            groups += contentTypes(group).contains(type) ? 1 : 0;
        EXPECT_EQ(groups, 1) << name.toStdString();
    }
}

TEST(ContentType, StoredNamesLabelsAndJson)
{
    // Stored names match exactly: neither letter case nor surrounding space is forgiven.
    EXPECT_EQ(fromString<ContentType>(u"Text"), std::nullopt);
    EXPECT_EQ(fromString<ContentType>(u" text"), std::nullopt);
    EXPECT_EQ(label(ContentType::url), "URL");
    EXPECT_EQ(nlohmann::json(ContentType::email).dump(), "\"email\"");
    EXPECT_EQ(nlohmann::json::parse("\"phone\"").get<ContentType>(), ContentType::phone);
    // An unknown name and a value that is no string both surface as the JSON library's own
    // exception type, so one catch clause covers them.
    EXPECT_THROW(nlohmann::json::parse("\"EMAIL\"").get<ContentType>(), nlohmann::json::exception);
    EXPECT_THROW(nlohmann::json::parse("3").get<ContentType>(), nlohmann::json::exception);
}

TEST(ClipboardItem, UnknownStoredTypeReadsAsText)
{
    for (const char* stored : {"video", "Text", ""}) {
        auto item = textItem(QStringLiteral("hello"));
        // The raw setter accepts any string. The fallback happens on reading, and the label,
        // isCode and the preview all have to follow it.
        item->setContentTypeRaw(QString::fromLatin1(stored));
        EXPECT_EQ(item->contentType(), ContentType::text);
        EXPECT_EQ(item->typeLabel(), "Text");
        EXPECT_FALSE(item->isCode());
        EXPECT_EQ(item->previewText(), "hello");
    }
}

TEST(ClipboardItem, PreviewText)
{
    // The limit is 150 characters: 150 pass unchanged, while 151 become the first 150 plus three
    // dots.
    const QString exactly150(150, u'x');
    EXPECT_EQ(textItem(exactly150)->previewText(), exactly150);
    EXPECT_EQ(textItem(exactly150 + u'y')->previewText(), exactly150 + QStringLiteral("..."));
    // A thumb with a skin tone is one visible character but four UTF-16 units, so 150 of them fill
    // 600 units. A limit counted in units would cut this text too early.
    const QString emoji = QStringLiteral("👍🏽");
    QString emojis;
    for (int i = 0; i < 150; ++i)
        emojis += emoji;
    EXPECT_EQ(textItem(emojis)->previewText(), emojis);
    EXPECT_EQ(textItem(emojis + emoji)->previewText(), emojis + QStringLiteral("..."));
    // Leading, inner and lone white space is kept as it is, neither trimmed nor folded.
    EXPECT_EQ(textItem(QStringLiteral("  a\n  b"))->previewText(), "  a\n  b");
    EXPECT_EQ(textItem(QStringLiteral("   "))->previewText(), "   ");

    auto image = std::make_shared<ClipboardItem>(QUuid::createUuid(), QStringLiteral("Image 7x5"), ContentType::image);
    EXPECT_EQ(image->previewText(), "[Image]");

    // The preview of a file falls back in steps: the display name if set, else the last part of
    // the file location, else "[File]". A location may be a plain path or a file URL, whose
    // percent escapes are decoded.
    auto file = std::make_shared<ClipboardItem>(QUuid::createUuid(), QStringLiteral("x"), ContentType::file);
    EXPECT_EQ(file->previewText(), "[File]");
    file->setFileURL(QStringLiteral("/tmp/Report.pdf"));
    EXPECT_EQ(file->previewText(), "Report.pdf");
    file->setFileURL(QStringLiteral("file:///tmp/My%20Report.pdf"));
    EXPECT_EQ(file->previewText(), "My Report.pdf");
    file->setFileURL(QStringLiteral("/tmp/My Report.pdf"));
    EXPECT_EQ(file->previewText(), "My Report.pdf");
    // A display name that is set but empty still counts as set, so the file name does not come
    // back.
    file->setFileDisplayName(QString());
    EXPECT_EQ(file->previewText(), "");
    file->setFileDisplayName(QStringLiteral("Shown"));
    EXPECT_EQ(file->previewText(), "Shown");
}

TEST(ClipboardItem, FormatDateTimeForms)
{
    const Calendar calendar = newYork();
    // One minute past midnight: 23:59 on 5 March is only two minutes earlier and yet "Yesterday",
    // because the calendar day decides, not the hours elapsed.
    const QDateTime now = at(calendar, 2026, 3, 6, 0, 1);
    const QString sameDay = ClipboardItem::formatDateTime(now, now, calendar);
    // Only pieces are compared, since the kind of space before AM varies with the locale data.
    EXPECT_TRUE(sameDay.contains(u"12:01")) << sameDay.toStdString();
    EXPECT_TRUE(sameDay.contains(u"AM")) << sameDay.toStdString();

    const QString yesterday = ClipboardItem::formatDateTime(at(calendar, 2026, 3, 5, 23, 59), now, calendar);
    EXPECT_TRUE(yesterday.startsWith(u"Yesterday ")) << yesterday.toStdString();
    EXPECT_TRUE(yesterday.contains(u"11:59")) << yesterday.toStdString();

    const QString older = ClipboardItem::formatDateTime(at(calendar, 2026, 3, 4, 9, 41), now, calendar);
    EXPECT_TRUE(older.startsWith(u"Mar 4, ")) << older.toStdString();
    EXPECT_TRUE(older.contains(u"9:41")) << older.toStdString();
    // A day ahead gets the same month-and-day form as an older one.
    const QString later = ClipboardItem::formatDateTime(at(calendar, 2026, 3, 7, 9, 41), now, calendar);
    EXPECT_TRUE(later.startsWith(u"Mar 7, ")) << later.toStdString();

    // The calendar's zone decides the day: 03:00 UTC is still the previous evening in New York.
    const QDateTime utcMorning(QDate(2026, 3, 6), QTime(3, 0), Qt::UTC);
    EXPECT_TRUE(ClipboardItem::formatDateTime(utcMorning, at(calendar, 2026, 3, 6, 12, 0), calendar)
                    .startsWith(u"Yesterday "));

    // A 24-hour locale uses its own pattern.
    const Calendar berlin{QTimeZone("Europe/Berlin"), QLocale(QLocale::German, QLocale::Germany)};
    const QDateTime evening(QDate(2026, 3, 6), QTime(21, 5), berlin.timeZone);
    EXPECT_EQ(ClipboardItem::formatDateTime(evening, evening, berlin), "21:05");
    // Formats are kept per locale and zone: the same locale in another zone, and back.
    const Calendar tokyo{QTimeZone("Asia/Tokyo"), berlin.locale};
    // 21:05 in Berlin is 20:05 UTC, or 05:05 the next morning in Tokyo. Both arguments move to the
    // new day together, so the short same-day form remains.
    EXPECT_EQ(ClipboardItem::formatDateTime(evening, evening, tokyo), "05:05");
    // Fails if the Tokyo format had replaced the one kept for Berlin.
    EXPECT_EQ(ClipboardItem::formatDateTime(evening, evening, berlin), "21:05");
}

TEST(ClipboardItem, RelativeDateIsAbbreviated)
{
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QDateTime now(QDate(2026, 3, 6), QTime(12, 0), Qt::UTC);
    const QString hours = ClipboardItem::formatRelative(now.addSecs(-3 * 3600), now, english);
    EXPECT_TRUE(hours.contains(u'3') && hours.contains(u"hr") && hours.contains(u"ago")) << hours.toStdString();
    const QString ahead = ClipboardItem::formatRelative(now.addSecs(120), now, english);
    EXPECT_TRUE(ahead.startsWith(u"in 2 min")) << ahead.toStdString();
    // 70 days are a little over two months, and the part beyond the second month is dropped.
    const QString months = ClipboardItem::formatRelative(now.addDays(-70), now, english);
    EXPECT_TRUE(months.startsWith(u"2 mo")) << months.toStdString();
}

TEST(ClipboardItem, MostUsedScoreDecaysByHalfEvery30Days)
{
    const QDateTime now(QDate(2026, 3, 6), QTime(12, 0), Qt::UTC);
    auto item = textItem(QStringLiteral("x"));
    item->setUseCount(4);
    EXPECT_EQ(item->mostUsedScore(now), 0.0); // never used
    // The score is the use count halved for every 30 days since the last use: 4 uses give 4 × 0.5
    // = 2 after 30 days and 4 × 0.25 = 1 after 60.
    item->setLastUsedAt(now.addDays(-30));
    EXPECT_DOUBLE_EQ(item->mostUsedScore(now), 2.0);
    item->setLastUsedAt(now.addDays(-60));
    EXPECT_DOUBLE_EQ(item->mostUsedScore(now), 1.0);
    // A last use in the future, as after a clock change, counts as age zero; otherwise the score
    // would rise above the use count.
    item->setLastUsedAt(now.addSecs(3600));
    EXPECT_DOUBLE_EQ(item->mostUsedScore(now), 4.0);
    item->setUseCount(0);
    EXPECT_EQ(item->mostUsedScore(now), 0.0);
    // A negative count is held at zero instead of giving a negative score.
    item->setUseCount(-3);
    EXPECT_EQ(item->mostUsedScore(now), 0.0);
}

TEST(ClipboardItem, DefaultsAndIdentity)
{
    const ClipboardItem fresh;
    EXPECT_FALSE(fresh.recoveryToken().has_value());
    EXPECT_FALSE(fresh.id().isNull());
    EXPECT_EQ(fresh.contentTypeRaw(), "text");
    EXPECT_EQ(fresh.useCount(), 0);
    EXPECT_FALSE(fresh.isPinned());
    EXPECT_TRUE(fresh.tags().isEmpty());
    EXPECT_TRUE(fresh.collectionIDs().isEmpty());
    // The timestamp comes from the real clock, hence the tolerance of 5 seconds either way.
    EXPECT_LE(qAbs(fresh.timestamp().secsTo(QDateTime::currentDateTimeUtc())), 5);
    EXPECT_NE(ClipboardItem().id(), fresh.id());

    const QUuid shared = QUuid::createUuid();
    auto a = std::make_shared<ClipboardItem>(shared, QStringLiteral("a"), ContentType::code);
    auto b = std::make_shared<ClipboardItem>(shared, QStringLiteral("a"), ContentType::code);
    EXPECT_EQ(a->contentTypeRaw(), "code");
    EXPECT_TRUE(a->isCode());
    EXPECT_NE(a, b);
    // Shared pointers compare by object, not by item id: the repeated `a` collapses, while `b`
    // stays despite its equal id and content.
    EXPECT_EQ(QSet<std::shared_ptr<ClipboardItem>>({a, b, a}).size(), 2);
}
