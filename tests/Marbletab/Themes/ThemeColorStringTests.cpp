/*
 * Checks the parser that turns a theme's colour text into a QColor, using tables of inputs and
 * expected channels. It covers a hexadecimal form and a functional rgb form, and text that fits
 * neither must give opaque magenta, not an invalid colour. The tables go through expectColor(),
 * which parses one text and compares its four channels.
 */
#include "Marbletab/Themes/ThemeColorString.h"

#include <gtest/gtest.h>

#include <QString>

namespace {

// Channels are fractions from 0 to 1, with an alpha of 1 for opaque.
struct Rgba {
    double r, g, b, a;
};

// The tolerance is below one 8-bit step, 1/255 or about 0.004, so a channel that is off by one
// still fails. A fatal failure leaves only this function, so the remaining rows of a table still
// run.
void expectColor(const QString& text, Rgba expected)
{
    SCOPED_TRACE(text.toStdString());
    const QColor color = colorFromThemeString(text);
    ASSERT_TRUE(color.isValid());
    float r, g, b, a;
    color.getRgbF(&r, &g, &b, &a);
    EXPECT_NEAR(r, expected.r, 1e-3);
    EXPECT_NEAR(g, expected.g, 1e-3);
    EXPECT_NEAR(b, expected.b, 1e-3);
    EXPECT_NEAR(a, expected.a, 1e-3);
}

// Also what a valid "f0f" gives, so the result alone does not reveal a failed parse.
constexpr Rgba magenta{1, 0, 1, 1};

} // namespace

TEST(ThemeColorString, ReadsHexadecimalForms)
{
    // Three digits are doubled, so f0f becomes ff00ff. Eight digits carry alpha last, unlike
    // QColor's own #AARRGGBB names: in #11223380 the final 80 is 128/255.
    const struct {
        const char16_t* text;
        Rgba expected;
    } cases[] = {
        {u"#3f72ad", {0x3f / 255.0, 0x72 / 255.0, 0xad / 255.0, 1}},
        {u"3f72ad", {0x3f / 255.0, 0x72 / 255.0, 0xad / 255.0, 1}},
        {u"#3F72AD", {0x3f / 255.0, 0x72 / 255.0, 0xad / 255.0, 1}},
        {u"f0f", magenta},
        {u"#ff00ff", magenta},
        {u"#11223380", {0x11 / 255.0, 0x22 / 255.0, 0x33 / 255.0, 128 / 255.0}},
        // Four, five and seven digits are a zero-padded six-digit value, not alpha.
        {u"#abcd", {0, 0xab / 255.0, 0xcd / 255.0, 1}},
        {u"#1abcd", {0x01 / 255.0, 0xab / 255.0, 0xcd / 255.0, 1}},
        // Nine to sixteen digits keep the last six.
        {u"#123456789", {0x45 / 255.0, 0x67 / 255.0, 0x89 / 255.0, 1}},
        {u"#ffffffffff102030", {0x10 / 255.0, 0x20 / 255.0, 0x30 / 255.0, 1}},
        // Spaces and tabs around are trimmed, including Unicode space separators.
        {u" \t#000000\u00a0\u2003", {0, 0, 0, 1}},
        {u"+102030", {0x10 / 255.0, 0x20 / 255.0, 0x30 / 255.0, 1}},
        {u"-0", {0, 0, 0, 1}},
    };
    for (const auto& c : cases)
        expectColor(QString::fromUtf16(c.text), c.expected);
}

TEST(ThemeColorString, UnreadableTextIsMagenta)
{
    // Several rows sit next to accepted forms: a newline is not trimmed although spaces and tabs
    // are, -1 fails although -0 is zero, and rgb(1,,2) has only two pieces left once the empty one
    // is dropped.
    const char16_t* cases[] = {
        u"", u"#", u"##ffffff", u"#ggg", u"#12345x", u"\n#000000", u"#000000\n",
        u"#1ffffffffffffffff",  // seventeen digits: beyond 64 bits
        u"RGB(1,2,3)", u"-1", u"+", u"#+", u"0x123456", u"# 123456",
        u"rgb(1,2)", u"rgb(1,,2)", u"rgb", u"rgb(", u"rgb()", u"rgb(a,b,c)", u"rgb(1,2,3x)",
        u"rgb(1, ,3)", u"rgb(1,2,nan)", u"rgb(1,2,inf)", u"rgb(0x10,2,3)", u"rgb(1e,2,3)",
        u"rgb(.,2,3)",
    };
    for (const char16_t* text : cases)
        expectColor(QString::fromUtf16(text), magenta);
}

TEST(ThemeColorString, ReadsFunctionalForms)
{
    // Colour channels are divided by 255 while alpha is taken as it stands: 51, 102 and 153 become
    // 0.2, 0.4 and 0.6, and 25.5 becomes 0.1.
    const struct {
        const char16_t* text;
        Rgba expected;
    } cases[] = {
        {u"rgba(255,255,255,0.55)", {1, 1, 1, 0.55}},
        {u"rgb(51, 102, 153)", {0.2, 0.4, 0.6, 1}},
        {u"rgbzzz(51,102,153)", {0.2, 0.4, 0.6, 1}},
        {u"rgb(51,102,153) trailing", {0.2, 0.4, 0.6, 1}},
        {u"rgb(51,102,153", {0.2, 0.4, 0.6, 1}},
        // An empty piece between commas is dropped.
        {u"rgb(51,,102,153)", {0.2, 0.4, 0.6, 1}},
        // A fourth piece that is not a number keeps alpha 1; pieces after the fourth are ignored.
        {u"rgba(0,0,0,x)", {0, 0, 0, 1}},
        {u"rgba(0,0,0,0.5,9,z)", {0, 0, 0, 0.5}},
        {u"rgb(+2.55e2,-0,25.5)", {1, 0, 0.1, 1}},
        {u"rgb(.255e3,0.,0)", {1, 0, 0, 1}},
    };
    for (const auto& c : cases)
        expectColor(QString::fromUtf16(c.text), c.expected);
}

TEST(ThemeColorString, ChannelsOutsideTheRangeStayExtended)
{
    const QColor color = colorFromThemeString(u"rgb(300,-255,0)");
    ASSERT_TRUE(color.isValid());
    // Only the extended format can hold these channels: 300/255 is about 1.18 and -255/255 is -1.
    EXPECT_EQ(color.spec(), QColor::ExtendedRgb);
    EXPECT_NEAR(color.redF(), 300 / 255.0, 1e-2);
    EXPECT_NEAR(color.greenF(), -1.0, 1e-3);
}

TEST(ThemeColorString, AlphaOutsideTheRangeIsClampedNotInvalid)
{
    expectColor(QStringLiteral("rgba(0,0,0,7)"), {0, 0, 0, 1});
    expectColor(QStringLiteral("rgba(0,0,0,-2)"), {0, 0, 0, 0});
    // 1e999 is too large for a double, yet it must still end as alpha 1.
    expectColor(QStringLiteral("rgba(0,0,0,1e999)"), {0, 0, 0, 1});
}
