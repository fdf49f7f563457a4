/*
 * Pins down the JSON form of the clipboard export and of the records inside it: items, snippets,
 * collections and rules. One sample export is built from fixed ids and dates, then compared with
 * its exact text and sent through encode() and decode(). Other tests feed hand-written JSON to the
 * decoders to show which gaps items tolerate, which keys are required and how an error names its
 * place. Results are checked with ok() before value() or error() is used.
 */
#include "Marbletab/Models/ClipboardExport.h"
#include "Marbletab/Models/ClipboardRuleDTO.h"
#include "Marbletab/Utilities/JSONCoding.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

// Builds each expected date in UTC, so comparisons don't depend on the time zone of the machine
// running the tests.
QDateTime utc(int y, int mo, int d, int h, int mi, int s, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), QTimeZone::utc());
}

// QUuid::fromString returns a null UUID for malformed text instead of failing, so a typo in one of
// the ids below would go unnoticed here.
QUuid uuid(const char* text) { return QUuid::fromString(QLatin1StringView(text)); }

const char* const itemA = "11111111-1111-4111-8111-111111111111";
const char* const itemB = "22222222-2222-4222-8222-222222222222";
// The one sample id containing letters, so it is the one that shows the case in which UUIDs are
// written. It links the collection with the first item in both directions.
const char* const groupID = "00000000-0000-0000-0000-00000000A11D";
const char* const snippetID = "33333333-3333-4333-8333-333333333333";

// Covers both extremes of an item: the first fills its optional fields, the second passes only id,
// content, type and timestamp and takes defaults for the rest. Changing any value here also
// changes the literal text expected by the sorted-order test.
ClipboardExport sampleExport(bool withStatistics)
{
    ClipboardItemDTO full(uuid(itemA), QStringLiteral("let x = 1"), QStringLiteral("code"), utc(2024, 5, 1, 9, 41, 0),
                          utc(2024, 5, 2, 10, 0, 0), 3, true, QStringLiteral("iVBORw=="),
                          QStringLiteral("file:///home/a/x.swift"), QStringLiteral("x.swift"),
                          {QStringLiteral("work")}, {uuid(groupID)}, QStringLiteral("Editor"), QStringLiteral("note"));
    ClipboardItemDTO bare(uuid(itemB), QStringLiteral("hello"), QStringLiteral("text"), utc(2024, 5, 1, 9, 42, 0));
    SnippetDTO snippet(uuid(snippetID), QStringLiteral("Sig"), QStringLiteral("Hi {{name}}"), QStringLiteral("Mail"),
                       {}, {QStringLiteral("name")}, false, 0, std::nullopt, utc(2024, 1, 2, 3, 4, 5));
    ClipboardCollectionDTO group(uuid(groupID), QStringLiteral("Saved"), QStringLiteral("bookmark.fill"),
                                 QStringLiteral("yellow"), {uuid(itemA)}, utc(2024, 1, 1, 0, 0, 0));
    // Left empty unless asked for, because an absent value must leave the "statistics" key out of
    // the JSON altogether.
    std::optional<ClipboardStatistics> statistics;
    if (withStatistics) {
        statistics.emplace();
        statistics->totalClipboards = 1;
        statistics->typeDistribution.insert(ContentType::code, 1);
    }
    return ClipboardExport(ClipboardExport::currentVersion, utc(2024, 5, 3, 8, 0, 0), {full, bare}, {snippet},
                           {group}, statistics);
}

// Members of every record in sorted order, absent values left out, no null anywhere.
TEST(ClipboardExport, WritesMembersInSortedOrderWithoutNulls)
{
    // Unindented output lets the whole text be compared byte for byte. That catches a renamed key,
    // a changed order and a stray null in one check.
    const QByteArray compact = JSONCoding::dump(sampleExport(false).toJSON(), false);
    EXPECT_EQ(compact.toStdString(),
              R"({"collections":[{"color":"yellow","createdAt":"2024-01-01T00:00:00Z","icon":"bookmark.fill",)"
              R"("id":"00000000-0000-0000-0000-00000000A11D","itemIDs":["11111111-1111-4111-8111-111111111111"],"name":"Saved"}],)"
              R"("exportDate":"2024-05-03T08:00:00Z","items":[)"
              R"({"collectionIDs":["00000000-0000-0000-0000-00000000A11D"],"content":"let x = 1","contentType":"code",)"
              R"("fileDisplayName":"x.swift","fileURL":"file:///home/a/x.swift","id":"11111111-1111-4111-8111-111111111111",)"
              R"("imageDataBase64":"iVBORw==","isPinned":true,"lastUsedAt":"2024-05-02T10:00:00Z","notes":"note",)"
              R"("sourceApp":"Editor","tags":["work"],"timestamp":"2024-05-01T09:41:00Z","useCount":3},)"
              R"({"collectionIDs":[],"content":"hello","contentType":"text","id":"22222222-2222-4222-8222-222222222222",)"
              R"("isPinned":false,"tags":[],"timestamp":"2024-05-01T09:42:00Z","useCount":0}],)"
              R"("snippets":[{"category":"Mail","content":"Hi {{name}}","createdAt":"2024-01-02T03:04:05Z",)"
              R"("id":"33333333-3333-4333-8333-333333333333","isFavorite":false,"name":"Sig","placeholders":["name"],)"
              R"("tags":[],"useCount":0}],"version":"1.0"})");

    // With statistics the member sits between snippets and version.
    const std::string withStatistics = JSONCoding::dump(sampleExport(true).toJSON(), false).toStdString();
    EXPECT_LT(withStatistics.find(R"("snippets":)"), withStatistics.find(R"("statistics":)"));
    EXPECT_LT(withStatistics.find(R"("statistics":)"), withStatistics.find(R"("version":)"));
}

TEST(ClipboardExport, RoundTripsThroughTheWrittenFile)
{
    // Runs both ways because statistics are optional: the round trip must preserve their absence
    // as well as their content.
    for (bool withStatistics : {false, true}) {
        const ClipboardExport original = sampleExport(withStatistics);
        const QByteArray file = original.encode();
        EXPECT_TRUE(file.contains('\n')); // indented, as a file people may read
        const auto decoded = ClipboardExport::decode(file);
        ASSERT_TRUE(decoded.ok()) << decoded.error().what();
        // Equality holds only because the sample dates have whole seconds; a fraction would be
        // lost in writing and the decoded export would differ.
        EXPECT_EQ(decoded.value(), original);
    }
}

TEST(ClipboardExport, DatesLoseFractionsAndAcceptOffsets)
{
    // The 750 ms are cut off, not rounded: 09:41:00.750 is written as 09:41:00, not 09:41:01.
    ClipboardItemDTO item(uuid(itemA), {}, QStringLiteral("text"), utc(2024, 5, 1, 9, 41, 0, 750));
    EXPECT_EQ(item.toJSON()["timestamp"], "2024-05-01T09:41:00Z");

    const auto read = ClipboardItemDTO::decodeArray(
        R"([{"id":"11111111-1111-4111-8111-111111111111","timestamp":"2024-05-01T11:41:00+02:00"}])");
    ASSERT_TRUE(read.ok()) << read.error().what();
    // 11:41 at offset +02:00 is 09:41 UTC, so the offset is applied rather than dropped.
    EXPECT_EQ(read.value()[0].timestamp, utc(2024, 5, 1, 9, 41, 0));
}

TEST(ClipboardItemDTO, ReadsLenientlyWithDefaults)
{
    // A missing timestamp becomes the time of reading, so it can only be checked against a window.
    // One millisecond of slack on each side keeps clock granularity from failing the test.
    const QDateTime before = QDateTime::currentDateTimeUtc().addMSecs(-1);
    const auto read = ClipboardItemDTO::decodeArray(
        R"([{"id":"11111111-1111-4111-8111-111111111111"},)"
        R"({"id":"22222222-2222-4222-8222-222222222222","content":null,"contentType":null,"timestamp":null,)"
        R"("useCount":null,"isPinned":null,"tags":null,"collectionIDs":null,"notes":null,"imageData":null}])");
    const QDateTime after = QDateTime::currentDateTimeUtc().addMSecs(1);
    ASSERT_TRUE(read.ok()) << read.error().what();
    // The first item lacks the keys and the second has them set to null. Both go through the same
    // checks, since the two forms must read alike.
    for (const auto& item : read.value()) {
        EXPECT_EQ(item.content, QString());
        EXPECT_EQ(item.contentType, QStringLiteral("text"));
        EXPECT_TRUE(item.timestamp >= before && item.timestamp <= after);
        EXPECT_EQ(item.useCount, 0);
        EXPECT_FALSE(item.isPinned);
        EXPECT_TRUE(item.tags.isEmpty());
        EXPECT_TRUE(item.collectionIDs.isEmpty());
        EXPECT_FALSE(item.lastUsedAt || item.imageDataBase64 || item.fileURL || item.fileDisplayName
                     || item.sourceApp || item.notes);
        // Written back, nothing absent appears.
        const QByteArray written = JSONCoding::dump(item.toJSON(), false);
        // Searching the raw text for "null" works because none of the values written here contains
        // that word.
        EXPECT_FALSE(written.contains("null")) << written.constData();
        EXPECT_FALSE(written.contains("notes"));
    }
    EXPECT_EQ(read.value()[0].id(), uuid(itemA)); // lower-case UUID text read, written upper-case
}

TEST(ClipboardItemDTO, TakesTheImageFromEitherKey)
{
    const struct {
        const char* members;
        // An absent optional and an empty string are different results: no image key gives
        // nullopt, while an empty "imageDataBase64" gives a present, empty text.
        std::optional<QString> image;
    } cases[] = {
        // Legacy bytes alone are re-encoded as base64 text.
        {R"("imageData":"aGVsbG8=")", QStringLiteral("aGVsbG8=")},
        // The current key wins and the legacy one beside it is not even decoded.
        {R"("imageDataBase64":"","imageData":"%%% not base64")", QString()},
        {R"("imageDataBase64":"AAEC","imageData":"aGVsbG8=")", QStringLiteral("AAEC")},
        {R"("imageDataBase64":null,"imageData":"AAEC")", QStringLiteral("AAEC")},
        {R"("contentType":"hologram")", std::nullopt},
    };
    for (const auto& c : cases) {
        // The prefix ends in a comma, so each members text has to start with a key and mustn't be
        // empty.
        const QByteArray bytes = QByteArray(R"([{"id":"11111111-1111-4111-8111-111111111111",)") + c.members + "}]";
        const auto read = ClipboardItemDTO::decodeArray(bytes);
        ASSERT_TRUE(read.ok()) << c.members << ": " << read.error().what();
        EXPECT_EQ(read.value()[0].imageDataBase64, c.image) << c.members;
    }
    // An unknown content type is kept as its own text. It neither fails the read nor falls back to
    // "text".
    EXPECT_EQ(ClipboardItemDTO::decodeArray(R"([{"id":"11111111-1111-4111-8111-111111111111","contentType":"hologram"}])")
                  .value()[0].contentType,
              QStringLiteral("hologram"));
}

TEST(TransferRecords, StrictRecordsReadEveryFieldAndIgnoreExtras)
{
    // The extra "isSystem" key is skipped without an error. The id is given in lower case and must
    // still equal the upper-case groupID, as UUIDs compare by value.
    const auto groups = ClipboardCollectionDTO::decodeArray(
        R"([{"id":"00000000-0000-0000-0000-00000000a11d","name":"Saved","icon":"bookmark.fill","color":"yellow",)"
        R"("itemIDs":[],"createdAt":"2024-01-01T00:00:00Z","isSystem":true}])",
        JSONDateForm::iso8601);
    ASSERT_TRUE(groups.ok()) << groups.error().what();
    EXPECT_EQ(groups.value()[0].id(), uuid(groupID));

    // The legacy settings values: dates as seconds since 2001-01-01 UTC.
    const auto snippets = SnippetDTO::decodeArray(
        R"([{"id":"33333333-3333-4333-8333-333333333333","name":"n","content":"c","category":"k","tags":["t"],)"
        R"("placeholders":[],"isFavorite":true,"useCount":2,"lastUsed":null,"createdAt":736293600.5}])",
        JSONDateForm::referenceSeconds);
    ASSERT_TRUE(snippets.ok()) << snippets.error().what();
    // 736293600.5 seconds are 8521 days and 79200.5 seconds. Day 8521 after 2001-01-01 is
    // 2024-05-01, and 79200.5 seconds is 22:00:00.500, so this date form keeps its fraction.
    EXPECT_EQ(snippets.value()[0].createdAt, utc(2024, 5, 1, 22, 0, 0, 500));
    // A null "lastUsed" reads as absent even though the other snippet fields are required.
    EXPECT_FALSE(snippets.value()[0].lastUsed);

    const auto rules = ClipboardRuleDTO::decodeArray(
        R"([{"id":"44444444-4444-4444-8444-444444444444","name":"r","pattern":"^x","action":"trim",)"
        R"("isEnabled":false,"priority":-3}])");
    ASSERT_TRUE(rules.ok()) << rules.error().what();
    // Comparing whole records covers the fields together, including a negative priority, which is
    // accepted as it stands.
    EXPECT_EQ(rules.value()[0], ClipboardRuleDTO(uuid("44444444-4444-4444-8444-444444444444"), QStringLiteral("r"),
                                                 QStringLiteral("^x"), QStringLiteral("trim"), false, -3));
}

TEST(ClipboardExport, AcceptsAnyVersionAndMissingStatistics)
{
    const auto read = ClipboardExport::decode(
        R"({"version":"7.3-beta","exportDate":"2024-05-03T08:00:00Z","items":[],"snippets":[],"collections":[]})");
    ASSERT_TRUE(read.ok()) << read.error().what();
    // The version is carried through as text and not compared with currentVersion, so a file with
    // another version still opens.
    EXPECT_EQ(read.value().version(), QStringLiteral("7.3-beta"));
    EXPECT_FALSE(read.value().statistics());
}

// Every class of bad import file fails as a whole with a message naming the place.
TEST(ClipboardExport, BadFilesFailWithAClearMessage)
{
    // These pieces are open fragments. The head ends in a comma after the export date, so each
    // case must add the remaining keys and the closing brace.
    const std::string head = R"({"version":"1.0","exportDate":"2024-05-03T08:00:00Z",)";
    const std::string id = R"("id":"11111111-1111-4111-8111-111111111111")";
    const std::string snippet = R"({"id":"33333333-3333-4333-8333-333333333333","name":"n","content":"c",)"
                                R"("category":"k","tags":[],"placeholders":[],"isFavorite":false,"useCount":0,)"
                                R"("createdAt":"2024-01-01T00:00:00Z"})";
    // Wraps extra members into the only item of an otherwise complete export. The id has no
    // trailing comma, so members must be empty or begin with one. Cut to 60 characters, the result
    // ends right after the "items" key, which gives the truncated-file case.
    const auto withItem = [&](const std::string& members) {
        return head + R"("items":[{)" + id + members + R"(}],"snippets":[],"collections":[]})";
    };
    // Puts 1000 valid items at indexes 0 to 999 in front of one without an id. The error must
    // therefore name items[1000], which shows that the index is counted from zero and stays right
    // deep into a long array.
    std::string thousandItems = head + R"("items":[)";
    for (int i = 0; i < 1000; ++i)
        thousandItems += "{" + id + "},";
    thousandItems += R"({"content":"no id"}],"snippets":[],"collections":[]})";

    // The cases go from unreadable text through wrong top-level shapes to single bad fields.
    // 18446744073709551615 is 2^64 - 1, too large for a signed 64-bit integer, and 1e400 exceeds
    // the range of a double. The 200000 nested brackets must end in an ordinary error instead of
    // exhausting the stack.
    const struct {
        std::string file;
        // Only a part of the expected message, found by substring search, so wording around it may
        // change while the path and the reason may not.
        const char* message;
    } cases[] = {
        {"not json at all", "not valid JSON"},
        {"", "ends too early"},
        {withItem("").substr(0, 60), "ends too early"},
        {"[]", "expected an object, found an array"},
        {head + R"("items":[],"snippets":[]})", "collections: required key is missing"},
        {head + R"("items":[],"snippets":[],"collections":null})", "collections: required key is null"},
        {R"({"version":1,"exportDate":"2024-05-03T08:00:00Z","items":[],"snippets":[],"collections":[]})",
         "version: expected a string, found an integer"},
        {R"({"version":"1.0","exportDate":"2024-05-03","items":[],"snippets":[],"collections":[]})", "exportDate"},
        {R"({"version":"1.0","exportDate":"2024-05-03T08:00:00","items":[],"snippets":[],"collections":[]})",
         "exportDate"},
        {head + R"("items":{},"snippets":[],"collections":[]})", "items: expected an array"},
        {withItem(R"(,"useCount":"3")"), "items[0].useCount: expected an integer, found a string"},
        {withItem(R"(,"useCount":1.5)"), "items[0].useCount: expected an integer, found a number with a fraction"},
        {withItem(R"(,"useCount":18446744073709551615)"), "items[0].useCount: integer 18446744073709551615 is out"},
        {withItem(R"(,"useCount":1e400)"), "not readable JSON"},
        {withItem(R"(,"isPinned":1)"), "items[0].isPinned: expected a Boolean"},
        {withItem(R"(,"tags":["a",2])"), "items[0].tags[1]: expected a string"},
        {withItem(R"(,"collectionIDs":["nope"])"), "items[0].collectionIDs[0]: \"nope\" is not a UUID"},
        {withItem(R"(,"timestamp":12)"), "items[0].timestamp: expected an ISO-8601 date string"},
        {withItem(R"(,"imageData":"aGVsbG8")"), "items[0].imageData: text is not valid base64"},
        {withItem(R"(,"imageData":"aGVs\nbG8=")"), "items[0].imageData: text is not valid base64"},
        {withItem(R"(,"imageDataBase64":5)"), "items[0].imageDataBase64: expected a string"},
        {thousandItems, "items[1000].id: required key is missing"},
        {head + R"("items":[],"snippets":[)" + snippet.substr(0, snippet.find(R"("category")")) +
             R"("tags":[],"placeholders":[],"isFavorite":false,"useCount":0,"createdAt":"2024-01-01T00:00:00Z"}],"collections":[]})",
         "snippets[0].category: required key is missing"},
        {head + R"("items":[],"snippets":[)" + snippet + R"(],"collections":[{"id":"x"}]})", "collections[0].id"},
        {head + R"("items":[],"snippets":[],"collections":[],"statistics":{"totalClipboards":1}})",
         "statistics.todayClipboards: required key is missing"},
        {head + R"("items":[],"snippets":[],"collections":[],"statistics":"none"})", "statistics: expected an object"},
        {std::string(200000, '[') + std::string(200000, ']'), "expected an object, found an array"},
        {std::string(200000, '['), "ends too early"},
        {"{\"version\":\"\xff\xfe\"}", "not valid JSON"},
    };
    for (const auto& c : cases) {
        const auto read = ClipboardExport::decode(QByteArray::fromStdString(c.file));
        // The file text is cut to 200 characters in the output because some cases are hundreds of
        // thousands of characters long.
        ASSERT_FALSE(read.ok()) << c.file.substr(0, 200);
        EXPECT_NE(std::string(read.error().what()).find(c.message), std::string::npos)
            << c.file.substr(0, 200) << "\n gave: " << read.error().what();
    }
}

} // namespace
