/*
 * Pins the JSON form of journal entries from both sides. Encoding must give exact bytes, while
 * decoding tolerates some variation and otherwise names the place that is wrong. Decoding returns
 * a result object instead of throwing, so each test checks ok() before it takes the value or the
 * error. The last test covers the separate error type, which carries a case and an optional
 * detail.
 */
#include "Marbletab/Persistence/RecoveryJournalEntry.h"
#include "Marbletab/Persistence/RecoveryJournalError.h"

#include <gtest/gtest.h>

namespace {

// Written in lower case on purpose: the encoder's output is compared with upper-case text, and the
// lenient read has to arrive at this same id.
const QUuid itemID = QUuid::fromString(QStringLiteral("0b9e9a3c-5f0a-4c7e-9d33-2f6a1d8e4b10"));
const QUuid tokenID = QUuid::fromString(QStringLiteral("7f1c2d3e-4a5b-4c6d-8e9f-a0b1c2d3e4f5"));

TEST(RecoveryJournalEntry, EncodesCompactWithTypeIdTokenOrderAndUpperCaseUUIDs)
{
    // One entry with a token and one without. The expected text shows that a missing token leaves
    // out its key and is not written as null.
    const QList<RecoveryJournalEntry> entries{
        {QStringLiteral("ClipboardItem"), itemID, tokenID},
        {QStringLiteral("Snippet"), tokenID, std::nullopt},
    };
    const QByteArray bytes = RecoveryJournalEntry::encode(entries);
    EXPECT_EQ(bytes.toStdString(),
              R"([{"type":"ClipboardItem","id":"0B9E9A3C-5F0A-4C7E-9D33-2F6A1D8E4B10","token":"7F1C2D3E-4A5B-4C6D-8E9F-A0B1C2D3E4F5"},)"
              R"({"type":"Snippet","id":"7F1C2D3E-4A5B-4C6D-8E9F-A0B1C2D3E4F5"}])");

    const auto decoded = RecoveryJournalEntry::decode(bytes);
    ASSERT_TRUE(decoded.ok()) << decoded.error().what();
    EXPECT_EQ(decoded.value(), entries);

    EXPECT_EQ(RecoveryJournalEntry::encode({}), QByteArray("[]"));
}

TEST(RecoveryJournalEntry, ReadsNullTokenLowerCaseAndUnknownKeysLeniently)
{
    // Differs from the encoder's output in four ways: other key order, a lower-case id, an
    // explicit null token and an unknown key. Null reads the same as a missing token.
    const auto decoded = RecoveryJournalEntry::decode(
        R"([{"id":"0b9e9a3c-5f0a-4c7e-9d33-2f6a1d8e4b10","token":null,"type":"FormatPreset","extra":[1,2]}])");
    ASSERT_TRUE(decoded.ok()) << decoded.error().what();
    ASSERT_EQ(decoded.value().size(), 1);
    EXPECT_EQ(decoded.value()[0], (RecoveryJournalEntry{QStringLiteral("FormatPreset"), itemID, std::nullopt}));
}

TEST(RecoveryJournalEntry, BadEntriesFailWithTheirPlace)
{
    // Each place is only a part of the expected message. The index counts from 0, so a bad second
    // element is reported as entries[1]. A UUID in braces has to fail although QUuid::fromString
    // would accept it. Cut-off or empty input is reported apart from input with something left
    // over, such as "[]]".
    const struct {
        const char* bytes;
        const char* place;
    } cases[] = {
        {R"([{"type":"Snippet"}])", "entries[0].id: required key is missing"},
        {R"([{"type":"Snippet","id":null}])", "entries[0].id: required key is null"},
        {R"([{"id":"0B9E9A3C-5F0A-4C7E-9D33-2F6A1D8E4B10"}])", "entries[0].type"},
        {R"([{"type":"Snippet","id":"not-a-uuid"}])", "entries[0].id"},
        {R"([{"type":"Snippet","id":"{0B9E9A3C-5F0A-4C7E-9D33-2F6A1D8E4B10}"}])", "entries[0].id"},
        {R"([{"type":"Snippet","id":42}])", "entries[0].id: expected a UUID string, found an integer"},
        {R"([{"type":7,"id":"0B9E9A3C-5F0A-4C7E-9D33-2F6A1D8E4B10"}])", "entries[0].type"},
        {R"([{"type":"Snippet","id":"0B9E9A3C-5F0A-4C7E-9D33-2F6A1D8E4B10","token":true}])", "entries[0].token"},
        {R"([{"type":"Snippet","id":"0B9E9A3C-5F0A-4C7E-9D33-2F6A1D8E4B10"},"x"])", "entries[1]: expected an object"},
        {R"({"type":"Snippet"})", "entries: expected an array, found an object"},
        {R"([{"type":"Snippet","id":"0B9E9A3C-5F0A-4C7E)", "ends too early"},
        {"", "ends too early"},
        {"[]]", "not valid JSON"},
    };
    for (const auto& c : cases) {
        const auto decoded = RecoveryJournalEntry::decode(QByteArray(c.bytes));
        ASSERT_FALSE(decoded.ok()) << c.bytes;
        EXPECT_NE(std::string(decoded.error().what()).find(c.place), std::string::npos)
            << c.bytes << " gave: " << decoded.error().what();
    }
}

TEST(RecoveryJournalError, CarriesItsCaseAndDetail)
{
    try {
        // Caught through the base class, to show that the error derives from std::exception and
        // keeps its own type when thrown.
        throw RecoveryJournalError::unknownModel(QStringLiteral("Bookmark"));
    } catch (const std::exception& thrown) {
        const auto* error = dynamic_cast<const RecoveryJournalError*>(&thrown);
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(error->code(), RecoveryJournalError::Code::unknownModel);
        // The text is the name of the case, a colon and the detail.
        EXPECT_STREQ(error->what(), "unknownModel: Bookmark");
    }
    EXPECT_EQ(RecoveryJournalError::ambiguousSurvivor().code(), RecoveryJournalError::Code::ambiguousSurvivor);
}

} // namespace
