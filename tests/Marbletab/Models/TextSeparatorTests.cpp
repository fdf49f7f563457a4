/*
 * Checks how the separator for merged texts is read from user defaults and how texts are joined
 * with it. The defaults object is shared by the whole process, so the fixture removes both keys
 * before each test.
 */
#include "Marbletab/Models/TextSeparator.h"

#include "Platform/UserDefaults.h"

#include <gtest/gtest.h>

namespace {
class TextSeparatorTest : public ::testing::Test {
protected:
    platform::UserDefaults& defaults = platform::UserDefaults::standard();
    void SetUp() override
    {
        defaults.removeObject(QStringLiteral("mergedTextSeparator"));
        defaults.removeObject(QStringLiteral("mergedTextSeparatorCustom"));
    }
};
} // namespace

TEST_F(TextSeparatorTest, CurrentReadsTheSettingsEachTime)
{
    EXPECT_EQ(TextSeparators::current(), "\n");
    const std::pair<QString, QString> cases[] = {
        {"", "\n"}, {"Newline", "\n"}, {"newline", "\n"}, {"blankLine", "\n\n"}, {"space", " "},
        {"commaSpace", ", "}, {"tab", "\t"}, {"none", ""}, {"custom", ""}};
    // The custom row must stay last: the check after the loop relies on "custom" still being
    // stored.
    for (const auto& [stored, separator] : cases) {
        defaults.set(QStringLiteral("mergedTextSeparator"), stored);
        EXPECT_EQ(TextSeparators::current(), separator) << stored.toStdString();
    }
    // The backslash and the n come back as two characters; custom text isn't unescaped into a line
    // break.
    defaults.set(QStringLiteral("mergedTextSeparatorCustom"), QStringLiteral("\\n"));
    EXPECT_EQ(TextSeparators::current(), QStringLiteral("\\n"));
    // A non-text value counts as missing.
    defaults.set(QStringLiteral("mergedTextSeparator"), 3);
    EXPECT_EQ(TextSeparators::current(), "\n");
}

TEST_F(TextSeparatorTest, MergeSkipsEmptyTexts)
{
    EXPECT_EQ(TextSeparators::merge({}, ", "), "");
    EXPECT_EQ(TextSeparators::merge({"", ""}, ", "), "");
    EXPECT_EQ(TextSeparators::merge({"", "only", ""}, ", "), "only");
    EXPECT_EQ(TextSeparators::merge({"first", "", "second"}, ", "), "first, second");
    // Only empty texts are dropped. Two spaces count as text and are joined untrimmed.
    EXPECT_EQ(TextSeparators::merge({"  ", "x"}, "|"), "  |x");
    EXPECT_EQ(fromString<TextSeparator>(u"blankLine"), TextSeparator::blankLine);
    EXPECT_EQ(fromString<TextSeparator>(u"BlankLine"), std::nullopt);
}
