/*
 * Pins down the written form of the statistics record, which has to stay readable once saved. The
 * settings form stores days as seconds, the export form as ISO text, and both are read back and
 * compared with the record they came from. One example record feeds the exact-text checks and also
 * supplies the valid text that the rejection cases damage one spot at a time.
 */
#include "Marbletab/Models/ClipboardStatistics.h"

#include <QTimeZone>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

// Three captures on 2 May 2024 at UTC+2: two texts (09:15, 09:40, app A) and a link (14:05, app B).
ClipboardStatistics exampleRecord()
{
    ClipboardStatistics s;
    s.totalClipboards = s.todayClipboards = s.thisWeekClipboards = s.thisMonthClipboards = 3;
    s.mostCopiedType = ContentType::text;
    s.typeDistribution = {{ContentType::text, 2}, {ContentType::url, 1}};
    s.hourlyDistribution = {{9, 2}, {14, 1}};
    // A day is keyed by the instant it begins: midnight of 2 May at UTC+2 is 22:00 UTC on 1 May.
    s.dailyHistory = {{QDateTime(QDate(2024, 5, 1), QTime(22, 0), QTimeZone::utc()), 3}};
    s.averageContentLength = 20;
    s.longestContent = 30;
    s.shortestContent = 10;
    s.mostUsedApps = {{QStringLiteral("A"), 2}, {QStringLiteral("B"), 1}};
    return s;
}

TEST(ClipboardStatistics, SettingsFormIsCompactWithReferenceSeconds)
{
    const QByteArray bytes = exampleRecord().encodeForSettings();
    // The text is compared byte for byte, so key order matters: members run alphabetically, but
    // hours numerically, 9 before 14. Maps keyed by a type or a date become flat arrays of key,
    // value, key, value. The date 736293600 is the number of seconds from the start of 2001 UTC to
    // 22:00 on 1 May 2024.
    EXPECT_EQ(bytes.toStdString(),
              R"({"averageContentLength":20,"dailyHistory":[736293600,3],"hourlyDistribution":{"9":2,"14":1},)"
              R"("longestContent":30,"mostCopiedType":"text","mostUsedApps":{"A":2,"B":1},"pasteCount":0,)"
              R"("searchCount":0,"shortestContent":10,"thisMonthClipboards":3,"thisWeekClipboards":3,)"
              R"("todayClipboards":3,"totalClipboards":3,"typeDistribution":["text",2,"url",1]})");
    const auto decoded = ClipboardStatistics::decodeFromSettings(bytes);
    ASSERT_TRUE(decoded.ok()) << decoded.error().what();
    EXPECT_EQ(decoded.value(), exampleRecord());
}

TEST(ClipboardStatistics, ExportFormWritesDaysAsISOText)
{
    const auto json = exampleRecord().toJSON(JSONDateForm::iso8601);
    EXPECT_EQ(json["dailyHistory"].dump(), R"(["2024-05-01T22:00:00Z",3])");
    // Goes through text and back, so the reader is tested on parsed JSON and not on the object
    // just built. "statistics" is the name that error messages start from.
    const auto read = ClipboardStatistics::fromJSON(nlohmann::json::parse(json.dump()), "statistics",
                                                    JSONDateForm::iso8601);
    EXPECT_EQ(read, exampleRecord());
}

TEST(ClipboardStatistics, EmptyRecordWritesEveryKeyButMostCopiedType)
{
    const QByteArray bytes = ClipboardStatistics().encodeForSettings();
    // A missing most-copied type is left out, not written as null, whereas empty maps are still
    // written.
    EXPECT_FALSE(bytes.contains("mostCopiedType"));
    EXPECT_TRUE(bytes.contains(R"("typeDistribution":[])"));
    EXPECT_TRUE(bytes.contains(R"("hourlyDistribution":{})"));
    const auto decoded = ClipboardStatistics::decodeFromSettings(bytes);
    ASSERT_TRUE(decoded.ok()) << decoded.error().what();
    EXPECT_EQ(decoded.value(), ClipboardStatistics());

    // A null most-copied type reads as none; a fractional average and a repeated key are fine.
    QByteArray withNull = bytes;
    withNull.replace(R"("averageContentLength":0)", R"("averageContentLength":2.5,"mostCopiedType":null)");
    withNull.replace(R"("typeDistribution":[])", R"("typeDistribution":["code",1,"code",4])");
    const auto read = ClipboardStatistics::decodeFromSettings(withNull);
    ASSERT_TRUE(read.ok()) << read.error().what();
    EXPECT_FALSE(read.value().mostCopiedType);
    EXPECT_EQ(read.value().averageContentLength, 2.5);
    // The last value of a repeated key wins: 4, neither 1 nor the sum 5.
    EXPECT_EQ(read.value().typeDistribution.value(ContentType::code), 4);
}

TEST(ClipboardStatistics, RejectsMalformedRecords)
{
    const std::string good = exampleRecord().encodeForSettings().toStdString();
    // `from` must occur in the valid text: otherwise find returns npos and replace throws
    // std::out_of_range.
    const auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = good;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    // Each message is a fragment that the error must contain, mostly the path to the bad value.
    // Positions in flat arrays count keys and values alike, so "banana", the third element, is
    // typeDistribution[2]. The last case cuts off the closing brace.
    const struct {
        std::string bytes;
        const char* message;
    } cases[] = {
        {replaced(R"("pasteCount":0,)", ""), "statistics.pasteCount: required key is missing"},
        {replaced(R"("pasteCount":0)", R"("pasteCount":null)"), "statistics.pasteCount: required key is null"},
        {replaced(R"("searchCount":0)", R"("searchCount":0.5)"), "statistics.searchCount: expected an integer"},
        {replaced(R"("mostCopiedType":"text")", R"("mostCopiedType":"Text")"), "is not a content type"},
        {replaced(R"(["text",2,"url",1])", R"(["text",2,"banana",1])"), "typeDistribution[2]"},
        {replaced(R"(["text",2,"url",1])", R"(["text",2,"url"])"), "flat array ends on a key without its count"},
        {replaced(R"([736293600,3])", R"([736293600])"), "dailyHistory: flat array ends on a key"},
        {replaced(R"([736293600,3])", R"(["2024-05-01T22:00:00Z",3])"), "dailyHistory[0]: expected a date as seconds"},
        {replaced(R"([736293600,3])", R"([1e300,3])"), "dailyHistory[0]: date is out of range"},
        {replaced(R"({"9":2,"14":1})", R"({"nine":2})"), "member name \"nine\" is not a decimal hour"},
        {replaced(R"({"9":2,"14":1})", R"({"9":"2"})"), "hourlyDistribution.9: expected an integer"},
        {replaced(R"({"A":2,"B":1})", R"({"A":true})"), "mostUsedApps.A: expected an integer"},
        {replaced(R"({"A":2,"B":1})", R"([])"), "mostUsedApps: expected an object"},
        {"[1,2]", "statistics: expected an object"},
        {good.substr(0, good.size() - 1), "ends too early"},
    };
    for (const auto& c : cases) {
        const auto read = ClipboardStatistics::decodeFromSettings(QByteArray::fromStdString(c.bytes));
        // ASSERT, because the error read next exists only when decoding has failed.
        ASSERT_FALSE(read.ok()) << c.bytes;
        EXPECT_NE(std::string(read.error().what()).find(c.message), std::string::npos)
            << c.bytes << "\n gave: " << read.error().what();
    }
}

} // namespace
