/*
 * Builds the built-in themes and finds them by id. A designed theme starts as a constexpr table of
 * colour strings, is copied into two Theme::Palette values, and is parsed by Theme::designed()
 * into light and dark pairs, with text colours adjusted for contrast on the way. The system theme
 * skips the strings and mostly stores palette roles, which are resolved when a colour is asked
 * for. Each theme is a function-local static, so parsing happens once, on first use, and the list
 * behind all() and theme() holds copies of those statics.
 */
#include "Marbletab/Themes/Theme.h"

#include "Marbletab/Themes/Contrast.h"
#include "Marbletab/Themes/SystemColor.h"
#include "Marbletab/Themes/ThemeColorString.h"

#include <algorithm>

namespace {

// Unreadable strings become magenta in colorFromThemeString, so a bad entry affects just its own
// side of the pair.
ThemeColor pair(const QString& light, const QString& dark)
{
    return ThemeColor(colorFromThemeString(light), colorFromThemeString(dark));
}

// A text colour of `palette` as it is drawn: dark or light enough to read on the window's solid
// surface and on the controls over it.
QColor readable(const QString& ink, const Theme::Palette& palette)
{
    // Contrast is measured against the solid colour where there is one: vapor's light surface is
    // only 0.66 opaque, so #eef0f8 stands in for it.
    const QColor solid = colorFromThemeString(palette.solid.value_or(palette.surface));
    // Controls may be translucent too, such as vapor's dark rgba(255,255,255,0.08), so the control
    // is composed over the solid before it is used as a background.
    const QColor control = contrast::over(colorFromThemeString(palette.control), contrast::over(solid, Qt::white));
    const QColor onSolid = contrast::atLeast(colorFromThemeString(ink), solid, contrast::text);
    // Starts from the colour already adjusted for the solid surface, so the second step builds on
    // the first instead of discarding it.
    return contrast::atLeast(onSolid, control, contrast::text);
}

QString typeEntry(const Theme::Palette& palette, ContentType type)
{
    return palette.types.value(type, QStringLiteral("#FF00FF"));
}

// The system theme's colour for a content type.
SystemColor systemTypeColor(ContentType type)
{
    // There is no default label, so a compiler that checks switches over enums can point out a
    // content type added later; the return below covers a value outside the enum.
    switch (type) {
    case ContentType::text: return SystemColor::blue;
    case ContentType::code: return SystemColor::purple;
    case ContentType::url: return SystemColor::green;
    case ContentType::email: return SystemColor::orange;
    case ContentType::phone: return SystemColor::teal;
    case ContentType::color: return SystemColor::pink;
    case ContentType::image: return SystemColor::cyan;
    case ContentType::file: return SystemColor::gray;
    }
    return SystemColor::gray;
}

Theme buildSystem()
{
    Theme theme;
    theme.id = QStringLiteral("system");
    theme.name = QStringLiteral("System");
    theme.tagline = QStringLiteral("Native desktop colors and your system accent.");
    theme.isGlass = false;
    // Roles are stored instead of colours, so these entries follow the palette in effect each time
    // they are resolved, while the fixed system colours below do not.
    theme.surface = ThemeColor::paletteRole(QPalette::Window);
    theme.control = ThemeColor::paletteRole(QPalette::Base);
    theme.hairline = ThemeColor::paletteRole(QPalette::Mid);
    theme.textPrimary = ThemeColor::paletteRole(QPalette::WindowText);
    theme.textSecondary = ThemeColor::paletteRole(QPalette::PlaceholderText);
    theme.accent = ThemeColor::paletteRole(QPalette::Highlight);
    theme.warning = systemColor(SystemColor::orange);
    theme.danger = systemColor(SystemColor::red);
    theme.favorite = systemColor(SystemColor::yellow);
    theme.link = systemColor(SystemColor::blue);
    for (ContentType type : allContentTypes)
        theme.typeColors.insert(type, systemColor(systemTypeColor(type)));
    // Hue, saturation and brightness run from 0 to 1, and light and dark get the same colour.
    const auto hsb = [](float h, float s, float b) {
        const QColor color = QColor::fromHsvF(h, s, b, 1.0f);
        return ThemeColor(color, color);
    };
    // Four steps from green (hue 0.36) through yellow and orange to red (hue 0).
    theme.gauge = {hsb(0.36f, 0.38f, 0.68f), hsb(0.15f, 0.45f, 0.78f), hsb(0.07f, 0.52f, 0.80f),
                   hsb(0.0f, 0.52f, 0.72f)};
    // Copies the surface, so it has to come after the surface is set.
    theme.solidSurface = theme.surface;
    return theme;
}

// A designed built-in theme as its colour strings: the ten named colours in field order, the
// content types in declaration order, the gauge from green to red, and the optional solid.
struct PaletteText {
    // Positions carry the meaning: index 5 is the accent, for example. The order must match the
    // pointer list in palette(), because a swap still compiles and just puts colours in the wrong
    // fields.
    std::array<const char*, 10> named;
    // A table that lists too few colours leaves null pointers at the end, which is what
    // coloursEveryType() looks for.
    std::array<const char*, contentTypeCount> types;
    std::array<const char*, 4> gauge;
    // Null when the theme has no separate solid; the surface is then used in its place.
    const char* solid;
};

// Holds only literals and plain values so that the tables can be constexpr and checked by the
// static_assert below.
struct DesignedTheme {
    const char16_t* id;
    const char16_t* name;
    const char16_t* tagline;
    bool isGlass;
    PaletteText light;
    PaletteText dark;
};

// Copies the literals into the same Palette type that Theme::designed() takes, so built-in themes
// get the same fallbacks and contrast adjustment as any other palette.
Theme::Palette palette(const PaletteText& text)
{
    Theme::Palette p;
    // Points into p, so the loop below fills the fields in place. The number and order of the
    // pointers must match PaletteText::named.
    QString* named[] = {&p.surface, &p.control, &p.hairline, &p.textPrimary, &p.textSecondary,
                        &p.accent,  &p.warning, &p.danger,   &p.favorite,    &p.link};
    for (size_t i = 0; i < text.named.size(); ++i)
        *named[i] = QString::fromLatin1(text.named[i]);
    // The i-th string belongs to the i-th entry of allContentTypes, so reordering the content
    // types means reordering this row in every table.
    for (size_t i = 0; i < contentTypeCount; ++i)
        p.types.insert(allContentTypes[i], QString::fromLatin1(text.types[i]));
    for (const char* step : text.gauge)
        p.gauge.append(QString::fromLatin1(step));
    // Leaves the optional empty for a null pointer; an empty string would count as present and
    // defeat the value_or fallbacks.
    if (text.solid)
        p.solid = QString::fromLatin1(text.solid);
    return p;
}

Theme build(const DesignedTheme& theme)
{
    return Theme::designed(QString::fromUtf16(theme.id), QString::fromUtf16(theme.name),
                           QString::fromUtf16(theme.tagline), theme.isGlass,
                           palette(theme.light), palette(theme.dark));
}

// The id is what theme() matches and what ThemeManager stores, so changing it makes a saved choice
// fall back to the system theme.
constexpr DesignedTheme zodizEdizColors{
    u"zodizediz", u"Zodiz Ediz",
    u"Warm paper & charcoal ink \u2014 the house identity.", false,
    {{"#f6f2e9", "#efe9db", "#e1d8c4", "#26231d", "#857c6c", "#3f72ad", "#bd8a3d", "#b3544b", "#c39a3c", "#3f72ad"},
     {"#3f72ad", "#876fb0", "#5d8a56", "#bd8a3d", "#4d938f", "#b16f92", "#5a93a4", "#8c8474"},
     {"#7fae73", "#cdb066", "#cf9a5e", "#c06b62"},
     nullptr},
    {{"#211e18", "#2b2720", "#3b352a", "#efe9db", "#a59b88", "#7aa6d8", "#d6a557", "#d57b72", "#d8b85e", "#7aa6d8"},
     {"#7aa6d8", "#ad97d8", "#8cb87f", "#d6a557", "#74bcb6", "#d394b3", "#7fbccb", "#aaa08c"},
     {"#8fbd82", "#d8bd6f", "#d6a35f", "#cf7a6f"},
     nullptr}};

constexpr DesignedTheme slateColors{
    u"slate", u"Slate",
    u"Cool, refined graphite. Your desktop, properly tuned.", false,
    {{"#f4f5f7", "#eaedf1", "#dde0e6", "#1f232a", "#6b727e", "#5a61bb", "#bd8540", "#b65450", "#bf9c3e", "#4f7fb8"},
     {"#4f7fb8", "#7d6bc0", "#4f8a6a", "#bd8540", "#458f9a", "#ad6695", "#5191a8", "#858b96"},
     {"#7aab86", "#c6b06b", "#cb9a63", "#bf6a64"},
     nullptr},
    {{"#1b1d22", "#24272e", "#34383f", "#e7e9ee", "#99a0ac", "#8d93e2", "#d49f57", "#d57b72", "#d4b65e", "#7fa6dc"},
     {"#7fa6dc", "#a79bea", "#7cb691", "#d49f57", "#6fbac4", "#cf91bb", "#79bbcf", "#9aa1ad"},
     {"#86bd92", "#d4bb6f", "#d2a05f", "#cf7a6f"},
     nullptr}};

constexpr DesignedTheme linenColors{
    u"linen", u"Linen",
    u"Sepia, cream and clay \u2014 a printer's drawer.", false,
    {{"#f3ead7", "#ebe0c9", "#ddcfb1", "#3a2f22", "#8c7c60", "#b06a48", "#bf8a3a", "#a8523c", "#bb9742", "#7a7a4d"},
     {"#9a6a3d", "#9a6790", "#71864a", "#bf8a3a", "#5a8d80", "#b06a72", "#6f93a0", "#94876b"},
     {"#8aa05c", "#cab05c", "#cb9356", "#bf6650"},
     nullptr},
    {{"#241d14", "#2e261a", "#3f3422", "#f0e6d1", "#ad9c7d", "#d18a67", "#d6a557", "#d2796a", "#d3b25c", "#bdb872"},
     {"#d0a36d", "#cf9bc1", "#a7bd76", "#d6a557", "#86bcae", "#d399a0", "#9cbdc8", "#bbac8a"},
     {"#a0b56e", "#d8bd6f", "#d6a05f", "#cf766a"},
     nullptr}};

// The only glass table: its surface, control and hairline are translucent, so it also names an
// opaque solid for each appearance.
constexpr DesignedTheme vaporColors{
    u"vapor", u"Vapor",
    u"Frosted glass with real depth \u2014 the panel floats.", true,
    {{"rgba(249,250,253,0.66)", "rgba(255,255,255,0.55)", "rgba(90,92,120,0.22)", "#20232d", "#5e6678", "#6b73c6", "#bd8540", "#b65450", "#bf9c3e", "#6b73c6"},
     {"#5a78c0", "#7d6bc6", "#4f8a6a", "#bd8540", "#458f9a", "#ad6695", "#5191a8", "#7f8694"},
     {"#7aab86", "#c6b06b", "#cb9a63", "#bf6a64"},
     "#eef0f8"},
    {{"rgba(34,36,48,0.55)", "rgba(255,255,255,0.08)", "rgba(255,255,255,0.14)", "#eceef6", "#a6adbe", "#9aa0ea", "#d49f57", "#d57b72", "#d4b65e", "#9aa0ea"},
     {"#8e94e0", "#a79bea", "#7cb691", "#d49f57", "#6fbac4", "#cf91bb", "#79bbcf", "#9aa1ad"},
     {"#86bd92", "#d4bb6f", "#d2a05f", "#cf7a6f"},
     "#23252f"}};

constexpr DesignedTheme sageColors{
    u"sage", u"Sage",
    u"Muted botanical stone \u2014 quiet and green.", false,
    {{"#eef1ea", "#e4e9dd", "#d3dbc9", "#232820", "#6f7766", "#5e7a50", "#b5853c", "#aa5345", "#b3963c", "#5a8073"},
     {"#5a8073", "#7a6f9c", "#5e7a50", "#b5853c", "#4f8d83", "#a56a86", "#5a8f9a", "#838c78"},
     {"#7ba35f", "#c2b063", "#c7975a", "#bb6a5a"},
     nullptr},
    {{"#1a1e17", "#232820", "#343b2d", "#e7ece0", "#9aa48f", "#94ad82", "#cf9f54", "#cf7a6c", "#cdb35a", "#8fb6a8"},
     {"#8fb6a8", "#a99dca", "#94ad82", "#cf9f54", "#74bcae", "#cc94b0", "#84bac4", "#a3ad94"},
     {"#8ec06f", "#d2bd6c", "#d1a25c", "#cd7c6a"},
     nullptr}};

// Whether a designed theme gives every content type a colour, light and dark: a type added to
// the model leaves an empty slot in each theme until the theme names its colour.
constexpr bool coloursEveryType(const DesignedTheme& theme)
{
    // Looks for null pointers only; whether a string can be parsed shows at run time, as magenta.
    const auto complete = [](const PaletteText& text) {
        return std::ranges::none_of(text.types, [](const char* color) { return color == nullptr; });
    };
    return complete(theme.light) && complete(theme.dark);
}

// A new designed theme has to be added to this condition by hand to be checked.
static_assert(coloursEveryType(zodizEdizColors) && coloursEveryType(slateColors) && coloursEveryType(linenColors) &&
                  coloursEveryType(vaporColors) && coloursEveryType(sageColors),
              "every designed theme needs a colour for each content type");

} // namespace

Theme Theme::designed(const QString& id, const QString& name, const QString& tagline,
                      bool isGlass, const Palette& light, const Palette& dark)
{
    Theme theme;
    // The fallback works per side: a type missing only from the dark palette is magenta in dark
    // and keeps its light colour.
    for (ContentType type : allContentTypes)
        theme.typeColors.insert(type, pair(typeEntry(light, type), typeEntry(dark, type)));

    // Steps without a partner are dropped: four light and three dark steps give a gauge of three,
    // and an empty list on either side gives an empty gauge.
    const qsizetype gaugeLength = std::min(light.gauge.size(), dark.gauge.size());
    for (qsizetype i = 0; i < gaugeLength; ++i)
        theme.gauge.append(pair(light.gauge[i], dark.gauge[i]));

    theme.surface = pair(light.surface, dark.surface);
    theme.control = pair(light.control, dark.control);
    theme.hairline = pair(light.hairline, dark.hairline);
    // Only the two text colours are adjusted for contrast, each against its own palette, so they
    // can differ from the strings given; the other colours are taken as written.
    theme.textPrimary = ThemeColor(readable(light.textPrimary, light), readable(dark.textPrimary, dark));
    theme.textSecondary = ThemeColor(readable(light.textSecondary, light), readable(dark.textSecondary, dark));
    theme.accent = pair(light.accent, dark.accent);
    theme.warning = pair(light.warning, dark.warning);
    theme.danger = pair(light.danger, dark.danger);
    theme.favorite = pair(light.favorite, dark.favorite);
    theme.link = pair(light.link, dark.link);
    // Light and dark fall back separately, so one palette may name a solid while the other relies
    // on its surface.
    theme.solidSurface = pair(light.solid.value_or(light.surface), dark.solid.value_or(dark.surface));

    theme.id = id;
    theme.name = name;
    theme.tagline = tagline;
    theme.isGlass = isGlass;
    return theme;
}

const Theme& Theme::system()
{
    // Initialisation of a local static is thread-safe and runs once; the reference stays valid
    // until the program's statics are destroyed.
    static const Theme theme = buildSystem();
    return theme;
}

const Theme& Theme::zodizEdiz()
{
    static const Theme theme = build(zodizEdizColors);
    return theme;
}

const Theme& Theme::slate()
{
    static const Theme theme = build(slateColors);
    return theme;
}

const Theme& Theme::linen()
{
    static const Theme theme = build(linenColors);
    return theme;
}

const Theme& Theme::vapor()
{
    static const Theme theme = build(vaporColors);
    return theme;
}

const Theme& Theme::sage()
{
    static const Theme theme = build(sageColors);
    return theme;
}

const QList<Theme>& Theme::all()
{
    // The list holds copies, so an entry here has another address than the theme from system() or
    // slate(); compare themes by id, not by pointer.
    static const QList<Theme> themes{system(), zodizEdiz(), slate(), linen(), vapor(), sage()};
    return themes;
}

const Theme& Theme::theme(QStringView id)
{
    // The match is exact and case-sensitive: "slate" is found, "Slate" is not.
    for (const Theme& candidate : all()) {
        if (candidate.id == id)
            return candidate;
    }
    // Also the answer for an empty id, so callers need no check of their own.
    return system();
}
