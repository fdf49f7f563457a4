/*
 * Pins down how the text records compute their results: placeholders found in a snippet, defaults
 * of a group, rules that rewrite or block a text, and presets that run steps in turn. Rule cases
 * go through the rule itself and then through the capture rules, which also report whether the
 * text changed. Unknown stored names are treated differently by the two kinds of record: an
 * unknown rule action acts as trim, an unknown preset step is skipped.
 */
#include "Marbletab/Models/CaptureRules.h"
#include "Marbletab/Models/ClipboardCollection.h"
#include "Marbletab/Models/ClipboardRule.h"
#include "Marbletab/Models/FormatPreset.h"
#include "Marbletab/Models/Snippet.h"

#include <gtest/gtest.h>

TEST(Snippet, ExtractPlaceholders)
{
    // Repeats and inner blanks are kept, so the first case gives name twice and then " title ".
    // Empty braces, single braces and a name with a brace inside give nothing, while a line break
    // within a name is allowed.
    const std::pair<QString, QStringList> cases[] = {
        {"Hi {{name}}, {{name}} and {{ title }}", {"name", "name", " title "}},
        {"{{}} {name} {{a}b}}", {}},
        {"{{{x}}}", {"x"}},
        {"{{two\nlines}}", {"two\nlines"}},
        {"", {}},
    };
    for (const auto& [text, names] : cases)
        EXPECT_EQ(Snippet::extractPlaceholders(text), names) << text.toStdString();
}

TEST(Snippet, DefaultsAndStoredPlaceholders)
{
    Snippet snippet;
    EXPECT_EQ(snippet.category(), "General");
    EXPECT_TRUE(snippet.tags().isEmpty());
    EXPECT_TRUE(snippet.placeholders().isEmpty());
    EXPECT_EQ(snippet.useCount(), 0);
    EXPECT_FALSE(snippet.lastUsed().has_value());
    EXPECT_FALSE(snippet.isFavorite());
    // The stored list does not follow the content: after the text becomes {{b}} it still holds a,
    // so code that changes the content has to update the list itself.
    snippet.setPlaceholders({QStringLiteral("a")});
    snippet.setContent(QStringLiteral("{{b}}"));
    EXPECT_EQ(snippet.placeholders(), QStringList{QStringLiteral("a")});
}

TEST(ClipboardCollection, SavedGroupAndDefaults)
{
    EXPECT_EQ(ClipboardCollection::savedGroupID(), QUuid(QStringLiteral("00000000-0000-0000-0000-00000000A11D")));
    // QUuid compares by value, whatever the letter case of the literal; the text form, however,
    // must be in upper case.
    EXPECT_EQ(platform::uuidText(ClipboardCollection::savedGroupID()), "00000000-0000-0000-0000-00000000A11D");
    ClipboardCollection group;
    EXPECT_EQ(group.icon(), "folder");
    EXPECT_EQ(group.color(), "blue");
    EXPECT_TRUE(group.itemIDs().isEmpty());
    EXPECT_FALSE(group.isSystem());
    ClipboardCollection saved(ClipboardCollection::savedGroupID(), QStringLiteral("Anything"));
    EXPECT_EQ(saved.id(), ClipboardCollection::savedGroupID());
}

TEST(ClipboardRule, Apply)
{
    using A = ClipboardRule::RuleAction;
    // An empty output means that the rule blocked the text. An output equal to the input means no
    // match or nothing to change.
    struct Case {
        QString pattern;
        A action;
        QString input;
        std::optional<QString> output;
    };
    // removeSpaces takes out only the plain space, so the tab and the no-break space stay, and
    // removeLineBreaks puts a space in place of each break. The prefix, suffix and replace actions
    // leave the text alone. In the last case the closing exclamation mark rules out a match, but
    // the nested repeats give a backtracking engine a huge number of ways to try; the text must
    // still come back unblocked.
    const Case cases[] = {
        {"password", A::block, "PASSWORD", "PASSWORD"},            // case-sensitive
        {"^abc$", A::uppercase, "abc\ndef", "abc\ndef"},            // anchors bind to the whole text
        {"a.b", A::uppercase, "a\nb", "a\nb"},                       // dot skips line breaks
        {"foo", A::uppercase, "foo bar", "FOO BAR"},                 // the whole text changes
        {"X", A::lowercase, "X ÀX", "x àx"},
        {".", A::titleCase, "hELLO wORLD", "Hello World"},
        {".", A::removeSpaces, "a b\tc\u00A0d", "ab\tc\u00A0d"},
        {".", A::removeLineBreaks, "a\nb\n", "a b "},
        {".", A::trim, "  x \n", "x"},
        {".", A::addPrefix, "keep", "keep"},
        {".", A::addSuffix, "keep", "keep"},
        {".", A::replaceText, "keep", "keep"},
        {"secret", A::block, "my secret", std::nullopt},
        {"(", A::block, "(((", "((("},                                // does not compile: inert
        {"^(a+)+$", A::block, QString(50000, u'a') + u'!', QString(50000, u'a') + u'!'},
    };
    for (const Case& c : cases) {
        auto rule = std::make_shared<ClipboardRule>(QUuid::createUuid(), QStringLiteral("r"), c.pattern, c.action);
        EXPECT_EQ(rule->apply(c.input), c.output) << c.pattern.toStdString() << " " << toString(c.action).toStdString();
        // Capture learns from the rules whether they changed the text.
        bool changed = true;
        // The flag starts as true, so an unchanged text passes only if the call itself sets it to
        // false.
        EXPECT_EQ(CaptureRules::apply({rule}, c.input, &changed), c.output);
        // A blocked text counts as unchanged: "my secret" has no output, so false is expected.
        EXPECT_EQ(changed, c.output && *c.output != c.input) << c.pattern.toStdString() << " " << toString(c.action).toStdString();
    }
    // Rules that change nothing, in turn, leave a text as it was, however they work.
    bool changed = true;
    const CaptureRules::Rules unchanging = {
        std::make_shared<ClipboardRule>(QUuid::createUuid(), QStringLiteral("u"), QStringLiteral("."), A::uppercase),
        std::make_shared<ClipboardRule>(QUuid::createUuid(), QStringLiteral("t"), QStringLiteral("."), A::titleCase),
        std::make_shared<ClipboardRule>(QUuid::createUuid(), QStringLiteral("s"), QStringLiteral("."), A::removeSpaces),
        std::make_shared<ClipboardRule>(QUuid::createUuid(), QStringLiteral("w"), QStringLiteral("."), A::trim)};
    // Digits and a hyphen have no case and there are no blanks, so all four rules match and yet
    // give back an equal text.
    EXPECT_EQ(CaptureRules::apply(unchanging, QStringLiteral("1234-5678"), &changed), QStringLiteral("1234-5678"));
    EXPECT_FALSE(changed);

    // A long text no one else holds is trimmed where it is, not beside a copy of itself.
    ClipboardRule trim(QUuid::createUuid(), QStringLiteral("t"), QStringLiteral(".*"), A::trim);
    QString padded = QString(200'000, u'x') + u'\n';
    // constData does not detach, so this stays the address of the buffer that the move hands over.
    // Only the final line break goes: 200,001 characters become 200,000 and the start does not
    // shift.
    const QChar* const data = padded.constData();
    const std::optional<QString> trimmed = trim.apply(std::move(padded));
    ASSERT_TRUE(trimmed);
    EXPECT_EQ(trimmed->size(), 200'000);
    EXPECT_EQ(trimmed->constData(), data);

    // The pattern matches and the action would block; only the false at the end lets the text
    // through.
    ClipboardRule disabled(QUuid::createUuid(), QStringLiteral("off"), QStringLiteral("x"), A::block, false);
    EXPECT_EQ(disabled.apply(QStringLiteral("x")), QStringLiteral("x"));

    // Unknown stored actions act as trim.
    for (const char* raw : {"Trim", "", "explode"}) {
        ClipboardRule rule;
        rule.setPattern(QStringLiteral("x"));
        rule.setActionRaw(QString::fromLatin1(raw));
        EXPECT_EQ(rule.apply(QStringLiteral("  x  ")), QStringLiteral("x")) << raw;
    }
    ClipboardRule defaults;
    EXPECT_EQ(defaults.actionRaw(), "trim");
    EXPECT_TRUE(defaults.isEnabled());
    EXPECT_EQ(defaults.priority(), 0);
    // Actions are stored as text, so each name has to parse back to the action it came from.
    for (auto action : ClipboardRule::allActions)
        EXPECT_EQ(fromString<ClipboardRule::RuleAction>(toString(action)), action);
}

TEST(FormatPreset, StepsSummaryAndApply)
{
    FormatPreset empty;
    EXPECT_TRUE(empty.steps().isEmpty());
    EXPECT_EQ(empty.summary(), "As-is");
    EXPECT_EQ(empty.apply(QString()), QString());
    EXPECT_EQ(empty.apply(QStringLiteral(" x ")), " x ");

    FormatPreset preset;
    // Reading skips the name bogus and keeps the order of the others. Writing the decoded steps
    // back then leaves just those two names in the raw list.
    preset.setStepsRaw({QStringLiteral("trim"), QStringLiteral("bogus"), QStringLiteral("uppercase")});
    EXPECT_EQ(preset.steps(), (QList<TransformStep>{TransformStep::trim, TransformStep::uppercase}));
    EXPECT_EQ(preset.summary(), QStringLiteral("Trim → UPPERCASE"));
    preset.setSteps(preset.steps());
    EXPECT_EQ(preset.stepsRaw(), (QStringList{QStringLiteral("trim"), QStringLiteral("uppercase")}));

    // Order decides the result: the text is trimmed to "MiXeD", the second trim does nothing, then
    // it becomes "MIXED" and at last "mixed". With the last two steps swapped it would end in
    // upper case.
    FormatPreset chain(QUuid::createUuid(), QStringLiteral("c"),
                       {TransformStep::trim, TransformStep::trim, TransformStep::uppercase, TransformStep::lowercase}, 3);
    EXPECT_EQ(chain.sortIndex(), 3);
    EXPECT_EQ(chain.apply(QStringLiteral("  MiXeD  ")), "mixed");

    FormatPreset snake(QUuid::createUuid(), QStringLiteral("s"), {TransformStep::snakeCase}, 0);
    EXPECT_EQ(snake.apply(QStringLiteral(" \n ")), "");
}
