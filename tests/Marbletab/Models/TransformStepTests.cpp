/*
 * Checks the text conversions behind the transform steps and the mapping between steps, their
 * names and stored tokens. The case conversions are tested directly in PasteUtilities, then some
 * of them again through applyTransformStep. Expected texts include non-ASCII letters and line
 * separators, so replacing the conversions with byte-wise ones would fail here.
 */
#include "Marbletab/Models/TransformStep.h"
#include "Marbletab/Utilities/PasteUtilities.h"

#include <gtest/gtest.h>

TEST(PasteUtilities, CaseConversions)
{
    struct Case {
        QString input, camel, snake, kebab;
    };
    // Words are split at whitespace only: "helloWorld" is one word and becomes "helloworld", while
    // underscores and hyphens stay. For blank input camel case returns the text unchanged, but
    // snake and kebab case return an empty text.
    const Case cases[] = {
        {"Hello big WORLD", "helloBigWorld", "hello_big_world", "hello-big-world"},
        {" \tHello\t   big\nWORLD \n", "helloBigWorld", "hello_big_world", "hello-big-world"},
        {"helloWorld", "helloworld", "helloworld", "helloworld"},
        {"hello_world", "hello_world", "hello_world", "hello_world"},
        {"my-var", "my-var", "my-var", "my-var"},
        {"a mIxEd", "aMixed", "a_mixed", "a-mixed"},
        {"Hello", "hello", "hello", "hello"},
        {"", "", "", ""},
        {" \n\t ", " \n\t ", "", ""},
        {"STRASSE groß", "strasseGroß", "strasse_groß", "strasse-groß"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PasteUtilities::toCamelCase(c.input), c.camel) << c.input.toStdString();
        EXPECT_EQ(PasteUtilities::toSnakeCase(c.input), c.snake) << c.input.toStdString();
        EXPECT_EQ(PasteUtilities::toKebabCase(c.input), c.kebab) << c.input.toStdString();
    }
}

TEST(TransformStep, NamesTokensAndLabels)
{
    EXPECT_EQ(transformStepEditorChoices.size(), 10u);
    for (TransformStep step : transformStepEditorChoices)
        EXPECT_EQ(fromString<TransformStep>(toString(step)), step);
    EXPECT_EQ(displayName(TransformStep::collapseWhitespace), "Collapse spaces");
    EXPECT_EQ(transformStepFromToken(u"trim"), TransformStep::trim);
    // The token is the first non-empty part between U+0001 characters, so leading separators are
    // skipped and whatever follows the name is ignored.
    EXPECT_EQ(transformStepFromToken(u"trim\u0001anything"), TransformStep::trim);
    EXPECT_EQ(transformStepFromToken(u"\u0001\u0001trim"), TransformStep::trim);
    EXPECT_EQ(transformStepFromToken(u"Trim"), std::nullopt);
    EXPECT_EQ(transformStepFromToken(u""), std::nullopt);
    EXPECT_EQ(transformStepFromToken(u"\u0001\u0001"), std::nullopt);
}

TEST(TransformStep, Effects)
{
    struct Case {
        TransformStep step;
        QString input, output;
    };
    // Collapsing spaces keeps line breaks, so a run on either side of one shrinks to a single
    // space, while the ends of the text are trimmed. A CR LF pair counts as one break and leaves
    // one space, not two.
    const Case cases[] = {
        {TransformStep::plainText, "  As Is ", "  As Is "},
        {TransformStep::uppercase, "straße", "STRASSE"},
        {TransformStep::lowercase, "ÀB", "àb"},
        {TransformStep::titleCase, "hELLO wORLD\nmacOS", "Hello World\nMacos"},
        {TransformStep::trim, " \u2028\tx y\r\n", "x y"},
        {TransformStep::collapseWhitespace, "  word   \n  word", "word \n word"},
        {TransformStep::collapseWhitespace, "a\t\tb  ", "a b"},
        {TransformStep::removeLineBreaks, "one\r\ntwo", "one two"},
        {TransformStep::removeLineBreaks, "\nline\n", "line"},
        {TransformStep::snakeCase, " \n ", ""},
        {TransformStep::camelCase, " \n ", " \n "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(applyTransformStep(c.step, c.input), c.output) << toString(c.step).toStdString();
}
