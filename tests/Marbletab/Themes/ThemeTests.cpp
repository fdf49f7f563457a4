/*
 * Checks how a theme is put together from a light and a dark palette of colour strings, and what
 * the built-in themes hold. The tests of Theme::designed build both palettes with one helper and
 * then alter fields in one or both, so each appearance can be checked on its own. The tests of the
 * built-in themes go through the list, the lookup by id and the named accessors. Magenta marks a
 * colour that was missing or could not be read, so a finished theme must not contain it.
 */
#include "Marbletab/Themes/Theme.h"
#include "Marbletab/Themes/ThemeColorString.h"

#include <gtest/gtest.h>

namespace {

// Gives a palette whose colours all parse, so that a magenta result can come only from what a test
// changes afterwards. The solid colour is left unset, which makes the solid surface fall back to
// the surface.
Theme::Palette palette(const char* surface)
{
    Theme::Palette p;
    p.surface = QString::fromLatin1(surface);
    for (QString* field : {&p.control, &p.hairline, &p.textPrimary, &p.textSecondary, &p.accent,
                           &p.warning, &p.danger, &p.favorite, &p.link})
        *field = QStringLiteral("#102030");
    for (ContentType type : allContentTypes)
        p.types.insert(type, QStringLiteral("#405060"));
    p.gauge = {QStringLiteral("#00ff00"), QStringLiteral("#ff0000")};
    return p;
}

// Puts the theme's colours in one flat list so a test can check them alike. value() yields a
// default ThemeColor for a type that is absent, without adding it to the theme; a separate size
// check is what catches the gap.
QList<ThemeColor> namedColors(const Theme& theme)
{
    QList<ThemeColor> colors{theme.surface,   theme.control, theme.hairline, theme.textPrimary,
                             theme.textSecondary, theme.accent, theme.warning, theme.danger,
                             theme.favorite,  theme.link,    theme.solidSurface};
    for (ContentType type : allContentTypes)
        colors.append(theme.typeColors.value(type));
    colors.append(theme.gauge);
    return colors;
}

} // namespace

TEST(Theme, DesignedFillsMissingTypesWithMagentaPerAppearance)
{
    Theme::Palette light = palette("#ffffff");
    Theme::Palette dark = palette("#000000");
    // Removed from the light palette only, while dark keeps a real colour: the gap has to turn
    // magenta in light and leave dark untouched.
    light.types.remove(ContentType::url);
    dark.types[ContentType::url] = QStringLiteral("#123456");
    // A string that is no colour is treated like a missing one, again just for its own appearance.
    dark.types[ContentType::code] = QStringLiteral("not a colour");

    const Theme theme = Theme::designed("t", "T", "tag", false, light, dark);
    ASSERT_EQ(theme.typeColors.size(), qsizetype(contentTypeCount));
    EXPECT_EQ(theme.typeColors[ContentType::url].light(), themeMagenta());
    EXPECT_EQ(theme.typeColors[ContentType::url].dark(), QColor(0x123456));
    EXPECT_EQ(theme.typeColors[ContentType::code].light(), QColor(0x405060));
    EXPECT_EQ(theme.typeColors[ContentType::code].dark(), themeMagenta());
}

TEST(Theme, DesignedGaugeIsAsLongAsTheShorterList)
{
    Theme::Palette light = palette("#ffffff");
    Theme::Palette dark = palette("#000000");
    // Five light steps against four dark ones: steps pair up by index, so index 3 joins #040404
    // with #0d0d0d, and the fifth light step is dropped for want of a partner.
    light.gauge = {"#010101", "#020202", "#030303", "#040404", "#050505"};
    dark.gauge = {"#0a0a0a", "#0b0b0b", "#0c0c0c", "#0d0d0d"};
    Theme theme = Theme::designed("t", "T", "", false, light, dark);
    ASSERT_EQ(theme.gauge.size(), 4);
    EXPECT_EQ(theme.gauge[3].light(), QColor(0x040404));
    EXPECT_EQ(theme.gauge[3].dark(), QColor(0x0d0d0d));

    // The shorter list now has length zero, so no steps remain although light still has five.
    dark.gauge.clear();
    EXPECT_TRUE(Theme::designed("t", "T", "", false, light, dark).gauge.isEmpty());
}

TEST(Theme, SolidSurfaceFallsBackToSurfacePerAppearance)
{
    Theme::Palette light = palette("#eeeeee");
    Theme::Palette dark = palette("#111111");
    // Only dark names a solid colour. Light falls back to its surface #eeeeee, and the dark
    // surface itself stays #111111.
    dark.solid = QStringLiteral("#222222");
    const Theme theme = Theme::designed("t", "T", "", true, light, dark);
    EXPECT_EQ(theme.solidSurface.light(), QColor(0xeeeeee));
    EXPECT_EQ(theme.solidSurface.dark(), QColor(0x222222));
    EXPECT_EQ(theme.surface.dark(), QColor(0x111111));
    EXPECT_TRUE(theme.isGlass);
}

TEST(Theme, EqualityIsById)
{
    const Theme a = Theme::designed("same", "A", "", false, palette("#ffffff"), palette("#000000"));
    // Shares only the id with the first theme, while the third shares everything except the id.
    const Theme b = Theme::designed("same", "B", "", true, palette("#ff0000"), palette("#00ff00"));
    const Theme c = Theme::designed("other", "A", "", false, palette("#ffffff"), palette("#000000"));
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a == c);
}

TEST(BuiltInThemes, ListAndLookup)
{
    const QList<Theme>& all = Theme::all();
    QStringList ids;
    for (const Theme& theme : all)
        ids << theme.id;
    // The comparison covers order as well as content, so reordering the built-in list fails here.
    EXPECT_EQ(ids, QStringList({"system", "zodizediz", "slate", "linen", "vapor", "sage"}));
    EXPECT_EQ(Theme::zodizEdiz().name, QStringLiteral("Zodiz Ediz"));
    EXPECT_EQ(Theme::linen().tagline, QStringLiteral("Sepia, cream and clay \u2014 a printer's drawer."));
    EXPECT_EQ(Theme::system().tagline, QStringLiteral("Native desktop colors and your system accent."));

    EXPECT_EQ(Theme::theme(u"zodizediz").name, QStringLiteral("Zodiz Ediz"));
    // Lookup takes exact ids: a display name or another letter case falls back to system rather
    // than failing.
    for (const char16_t* id : {u"Zodiz Ediz", u"Slate", u"", u"SAGE", u"unknown"})
        EXPECT_EQ(Theme::theme(id).id, QStringLiteral("system")) << QString::fromUtf16(id).toStdString();
    // Equal addresses show that lookup hands out a reference to one lasting object, not a fresh
    // copy.
    EXPECT_EQ(&Theme::theme(u"vapor"), &Theme::theme(u"vapor"));
}

TEST(BuiltInThemes, OnlyVaporIsGlassWithAnOpaqueSolidSurface)
{
    const Theme& vapor = Theme::vapor();
    EXPECT_TRUE(vapor.isGlass);
    // The tolerance is finer than 8 bit alpha allows: 0.66 rounded to 168 / 255 is 0.6588, off by
    // about 0.0012, and would fail.
    EXPECT_NEAR(vapor.surface.light().alphaF(), 0.66, 1e-3);
    EXPECT_NEAR(vapor.surface.dark().alphaF(), 0.55, 1e-3);
    EXPECT_EQ(vapor.solidSurface.light(), QColor(0xeef0f8));
    EXPECT_EQ(vapor.solidSurface.dark(), QColor(0x23252f));

    for (const Theme& theme : Theme::all()) {
        if (theme.id == QLatin1String("vapor"))
            continue;
        EXPECT_FALSE(theme.isGlass) << theme.id.toStdString();
        EXPECT_EQ(theme.solidSurface.light(), theme.surface.light()) << theme.id.toStdString();
        EXPECT_EQ(theme.solidSurface.dark(), theme.surface.dark()) << theme.id.toStdString();
    }
}

TEST(BuiltInThemes, EveryColourIsReadableAndComplete)
{
    for (const Theme& theme : Theme::all()) {
        SCOPED_TRACE(theme.id.toStdString());
        EXPECT_EQ(theme.typeColors.size(), qsizetype(contentTypeCount));
        EXPECT_EQ(theme.gauge.size(), 4);
        for (const ThemeColor& color : namedColors(theme)) {
            for (bool dark : {false, true}) {
                const QColor resolved = color.resolved(dark);
                EXPECT_TRUE(resolved.isValid());
                // A mistyped colour string in a palette would surface here as magenta.
                EXPECT_NE(resolved, themeMagenta());
            }
        }
    }
    // A spot check of the palettes against their strings.
    EXPECT_EQ(Theme::slate().accent.light(), QColor(0x5a61bb));
    EXPECT_EQ(Theme::sage().typeColors[ContentType::file].dark(), QColor(0xa3ad94));
    EXPECT_EQ(Theme::linen().gauge[0].light(), QColor(0x8aa05c));
}

TEST(BuiltInThemes, SystemThemeFollowsTheSchemePalette)
{
    const Theme& system = Theme::system();
    // The system theme's colours are tied to palette roles instead of fixed values.
    EXPECT_EQ(system.surface.role(), QPalette::Window);
    EXPECT_EQ(system.accent.role(), QPalette::Highlight);
    // The gauge is the same in light and dark.
    for (const ThemeColor& step : system.gauge)
        EXPECT_EQ(step.light(), step.dark());
    EXPECT_LT(system.surface.dark().lightness(), system.surface.light().lightness());
    EXPECT_NE(system.typeColors[ContentType::text].light(), system.typeColors[ContentType::text].dark());
}
