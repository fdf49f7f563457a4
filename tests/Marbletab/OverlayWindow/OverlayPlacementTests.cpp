/*
 * Checks the geometry that places the overlay panel: conversion between Qt's screen coordinates
 * and a bottom-left space where y points up, the lookup of the screen under a point, and the
 * choice of side, origin and size next to an anchor. The screen constants are in Qt coordinates
 * and pass through ScreenSpace, while anchors and expected frames are written directly in the
 * bottom-left space. There a QRectF's top() is its lower edge and bottom() its upper one. The
 * later tests cover the stored size and side, the corner a hand-moved panel keeps, and the
 * matching of heights to presets.
 */
#include "Marbletab/Models/OverlayHeightPreset.h"
#include "Marbletab/OverlayWindow/OverlayPlacement.h"
#include "Platform/UserDefaults.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>

namespace {

using Placement = OverlayPlacement::Placement;
using QtScreen = ScreenSpace::QtScreen;

// The primary screen of the examples: 1440 × 900 with a 25-point panel at the top, so its
// visible frame is (0, 0, 1440, 875) in the bottom-left space.
const QtScreen kPrimary{QRect(0, 0, 1440, 900), QRect(0, 25, 1440, 875)};
// A 1920 × 1080 screen right of it, with a 40-point panel at the bottom.
const QtScreen kRight{QRect(1440, 0, 1920, 1080), QRect(1440, 0, 1920, 1040)};
// A 1280 × 1024 screen left of it, lower down.
const QtScreen kLeft{QRect(-1280, 100, 1280, 1024), QRect(-1280, 100, 1280, 1024)};
// A 1024 × 768 screen above it.
const QtScreen kAbove{QRect(0, -768, 1024, 768), QRect(0, -768, 1024, 768)};

// The two numbers are indexes into the list: first the primary screen, whose bottom-left corner
// becomes (0, 0), then the main one, which bounds an anchor that lies on no screen.
ScreenSpace oneScreen() { return ScreenSpace({kPrimary}, 0, 0); }

// One row of the placement table. The anchor is a caret or mouse position in the bottom-left space
// and may have zero width or height. An empty forced side leaves the choice to the setting; a
// given one wins over it.
struct PlacementCase {
    const char* name;
    ScreenSpace screens;
    QRectF anchor;
    QSizeF panel;
    std::optional<ResolvedSide> forced;
    OverlaySide setting;
    // Rows that leave it out get 320 by 120. The height decides when a side is too small to use:
    // with 120, the 49 points above one caret are refused and the 149 above another are accepted.
    Placement expected;
    // The content's minimum size.
    QSizeF minimum{320, 120};
};

// Whether the panel lies over the line being typed: beside the anchor, over the anchor itself.
bool coversTheLine(const QRectF& panel, const QRectF& anchor, ResolvedSide side)
{
    // The lower edge is top() here, the upper one bottom(). The comparisons are strict, so a panel
    // that merely touches the line does not count, while a mouse anchor of zero height inside the
    // panel still does.
    const bool acrossItsHeight = panel.top() < anchor.bottom() && anchor.top() < panel.bottom();
    // Inclusive because a caret can have zero width: one lying exactly on the panel's left or
    // right edge counts as covered.
    const bool acrossItsWidth = panel.left() <= anchor.right() && anchor.left() <= panel.right();
    // Above or below, the panel must clear the line's whole height wherever it lies horizontally.
    // Beside the anchor the heights overlap by design, so there the widths must meet as well
    // before anything is covered.
    return acrossItsHeight && (side != ResolvedSide::beside || acrossItsWidth);
}

} // namespace

// Flipping a rectangle has to subtract its height too, because its origin moves from the upper to
// the lower edge: the window at y 200, 600 high, lands at 900 - 200 - 600 = 100. A point has no
// height, so 700 simply becomes 200.
TEST(ScreenSpace, ConvertsQtScreensToTheBottomLeftSpaceAndBack)
{
    const ScreenSpace space({kPrimary, kRight, kLeft, kAbove}, 0, 0);
    // With a primary height of 900, the right screen gives 900 - 0 - 1080 = -180 and its visible
    // part 900 - 0 - 1040 = -140; the left one gives 900 - 100 - 1024 = -224 and the upper one 900
    // + 768 - 768 = 900. The list keeps the order in which the screens were passed.
    const QList<ScreenFrame> expected{
        {QRectF(0, 0, 1440, 900), QRectF(0, 0, 1440, 875)},
        {QRectF(1440, -180, 1920, 1080), QRectF(1440, -140, 1920, 1040)},
        {QRectF(-1280, -224, 1280, 1024), QRectF(-1280, -224, 1280, 1024)},
        {QRectF(0, 900, 1024, 768), QRectF(0, 900, 1024, 768)},
    };
    EXPECT_EQ(space.screens(), expected);
    const QRectF window(300, 200, 400, 600);
    EXPECT_EQ(space.fromQt(window), QRectF(300, 100, 400, 600));
    EXPECT_EQ(space.toQt(space.fromQt(window)), window);
    EXPECT_EQ(space.fromQt(QPointF(1000, 700)), QPointF(1000, 200));

    // A primary screen that is not at the root origin: its own bottom-left is (0, 0).
    const ScreenSpace shifted({kLeft, kPrimary}, 1, 1);
    // Index 1 makes the second entry the origin, so the frames equal those above although the list
    // starts with another screen.
    EXPECT_EQ(shifted.screens()[1].frame, QRectF(0, 0, 1440, 900));
    EXPECT_EQ(shifted.screens()[0].frame, QRectF(-1280, -224, 1280, 1024));

    // A window's screen is the one holding most of it.
    EXPECT_EQ(space.screenOf(QRectF(1300, 100, 400, 300))->frame, expected[1].frame);
    // The window before this has 140 points of its width on the primary and 260 on the right
    // screen. One that touches no screen gets an empty result, not the nearest screen.
    EXPECT_FALSE(space.screenOf(QRectF(5000, 5000, 10, 10)).has_value());
    EXPECT_FALSE(ScreenSpace().mainScreen().has_value());
}

// A shared edge must belong to exactly one screen, or a point on the seam would match two or none.
// x = 1440 is already past the primary and the first column of the right screen; y = 900 goes to
// the screen above in the same way. The point (1440, -180) shows that the full frame counts, since
// the visible part starts only at -140.
TEST(OverlayPlacement, ScreenForPointCountsMinimumEdgesInAndMaximumEdgesOut)
{
    const QList<ScreenFrame> screens = ScreenSpace({kPrimary, kRight, kLeft, kAbove}, 0, 0).screens();
    const struct {
        QPointF point;
        std::optional<int> screen;
    } cases[] = {
        {{0, 0}, 0},          {{1439.9, 899.9}, 0}, {{1440, 10}, 1},       {{10, 900}, 3},
        {{-0.1, 0}, 2},       {{-1280, -224}, 2},   {{0, -224.1}, {}},     {{3360, 0}, {}},
        {{1440, -180}, 1},    {{1024, 1000}, {}},
    };
    for (const auto& c : cases) {
        const std::optional<ScreenFrame> found = OverlayPlacement::screenForPoint(c.point, screens);
        // Fatal on a mismatch, so the dereference below is not reached with an empty result.
        ASSERT_EQ(found.has_value(), c.screen.has_value()) << c.point.x() << "," << c.point.y();
        if (c.screen) {
            EXPECT_EQ(*found, screens[*c.screen]) << c.point.x() << "," << c.point.y();
        }
    }
}

TEST(OverlayPlacement, PlacesByTheAnchorOnTheSideWithRoomNeverOverItsLineAndInsideTheVisibleFrame)
{
    constexpr ResolvedSide Below = ResolvedSide::below;
    constexpr ResolvedSide Above = ResolvedSide::above;
    constexpr ResolvedSide Beside = ResolvedSide::beside;
    constexpr OverlaySide Auto = OverlaySide::automatic;
    constexpr OverlaySide SettingBelow = OverlaySide::below;
    constexpr OverlaySide SettingAbove = OverlaySide::above;
    const ScreenSpace two({kPrimary, kRight}, 0, 0);
    const ScreenSpace three({kPrimary, kLeft, kAbove}, 0, 0);
    // Main screen other than the primary: an anchor on no screen is bounded by it.
    const ScreenSpace mainRight({kPrimary, kRight}, 0, 1);
    // A laptop screen; a short one, with little room above and below a caret in its middle; one
    // as narrow as short, with room nowhere; and a small one, with the mouse in its middle.
    const ScreenSpace laptop({{QRect(0, 0, 1280, 720), QRect(0, 0, 1280, 720)}}, 0, 0);
    // The caret from 150 to 168 leaves 142 points below and 320 - 176 = 144 above, both under the
    // minimum of 200 that its rows ask for. That is what sends the panel beside the caret.
    const ScreenSpace shortScreen({{QRect(0, 0, 1000, 320), QRect(0, 0, 1000, 320)}}, 0, 0);
    // The heights are the same, but each side of the caret has only 300 - 8 = 292 points, less
    // than the minimum width of 320, so beside is ruled out as well.
    const ScreenSpace tinyScreen({{QRect(0, 0, 600, 320), QRect(0, 0, 600, 320)}}, 0, 0);
    // 1600 × 1000 pixels at scale 2.
    const ScreenSpace smallScreen({{QRect(0, 0, 800, 500), QRect(0, 0, 800, 500)}}, 0, 0);
    const QSizeF panel(400, 600);
    // The numbers follow from a gap of 8 points. Below: 700 - 8 - 600 = 92. Above: 300 + 18 + 8 =
    // 326, leaving 875 - 326 = 549, more than the 292 below. A zero-width caret sets the panel's
    // left edge, a wider one its centre, 501 - 200 = 301; then x is pushed inside, 1440 - 400 =
    // 1040. Above and below cut only the height, so a width of 1600 stays. Beside centres on the
    // line, 159 - 150 = 9, and may narrow the panel, 800 - 408 = 392.
    const PlacementCase cases[] = {
        // One screen, the caret in the middle and near each edge.
        {"caret with room below", oneScreen(), {500, 700, 0, 18}, panel, {}, Auto, {{500, 92}, Below, {400, 600}}},
        {"room for all of it on neither side: the roomier, shortened", oneScreen(), {500, 300, 0, 18}, panel, {},
         Auto, {{500, 326}, Above, {400, 549}}},
        {"a caret with width is centred", oneScreen(), {500, 700, 2, 18}, panel, {}, Auto, {{301, 92}, Below, {400, 600}}},
        {"near the right edge", oneScreen(), {1400, 700, 0, 18}, panel, {}, Auto, {{1040, 92}, Below, {400, 600}}},
        {"near the left edge", oneScreen(), {0, 700, 10, 18}, panel, {}, Auto, {{0, 92}, Below, {400, 600}}},
        {"near the top edge", oneScreen(), {500, 860, 0, 18}, panel, {}, Auto, {{500, 252}, Below, {400, 600}}},
        {"near the bottom edge", oneScreen(), {500, 5, 0, 18}, panel, {}, Auto, {{500, 31}, Above, {400, 600}}},
        {"taller than the screen", oneScreen(), {500, 700, 0, 18}, {400, 1000}, {}, Auto, {{500, 0}, Below, {400, 692}}},
        {"wider than the screen", oneScreen(), {500, 700, 0, 18}, {1600, 600}, {}, Auto, {{0, 92}, Below, {1600, 600}}},
        {"mouse fallback", oneScreen(), {800, 500, 0, 0}, panel, {}, Auto, {{800, 0}, Below, {400, 492}}},
        {"a caret near the top of a laptop screen", laptop, {350, 538, 0, 18}, panel, {}, Auto,
         {{350, 0}, Below, {400, 530}}},
        // The setting and a forced side.
        {"setting above without room", oneScreen(), {500, 800, 0, 18}, panel, {}, SettingAbove,
         {{500, 192}, Below, {400, 600}}},
        {"setting below with little room", oneScreen(), {500, 300, 0, 18}, panel, {}, SettingBelow,
         {{500, 0}, Below, {400, 292}}},
        {"forced below with little room", oneScreen(), {500, 300, 0, 18}, panel, Below, SettingAbove,
         {{500, 0}, Below, {400, 292}}},
        {"forced above with room below", oneScreen(), {500, 700, 0, 18}, panel, Above, Auto,
         {{500, 726}, Above, {400, 149}}},
        // Room for the content's minimum on neither side: beside the caret where the width fits.
        {"beside, on the right", shortScreen, {300, 150, 0, 18}, panel, {}, Auto, {{308, 0}, Beside, {400, 320}}, {320, 200}},
        {"beside, on the left", shortScreen, {900, 150, 0, 18}, panel, {}, Auto, {{492, 0}, Beside, {400, 320}}, {320, 200}},
        {"forced beside", shortScreen, {300, 150, 0, 18}, {400, 300}, Beside, Auto, {{308, 9}, Beside, {400, 300}}, {320, 200}},
        {"beside, as wide as the room", smallScreen, {400, 250, 0, 0}, panel, {}, Auto, {{408, 0}, Beside, {392, 500}},
         {320, 300}},
        // Two screens: the screen under the anchor bounds it.
        {"caret on the right screen", two, {2000, 500, 0, 20}, panel, {}, Auto, {{2000, -108}, Below, {400, 600}}},
        {"right screen, its right edge", two, {3350, 500, 0, 20}, panel, {}, Auto, {{2960, -108}, Below, {400, 600}}},
        {"right screen, below its bottom panel", two, {2000, -130, 0, 20}, panel, {}, Auto,
         {{2000, -102}, Above, {400, 600}}},
        {"primary's right edge stays on it", two, {1439, 700, 0, 18}, panel, {}, Auto, {{1040, 92}, Below, {400, 600}}},
        {"mouse on the right screen", two, {1500, 0, 0, 0}, panel, {}, Auto, {{1500, 8}, Above, {400, 600}}},
        // Three screens: one left of the primary, one above it.
        {"left screen, near its right edge", three, {-100, 300, 0, 16}, panel, {}, Auto, {{-400, -224}, Below, {400, 516}}},
        {"left screen, its left edge", three, {-1280, 700, 0, 16}, panel, {}, Auto, {{-1280, 92}, Below, {400, 600}}},
        {"screen above, near its top", three, {100, 1600, 0, 18}, panel, {}, Auto, {{100, 992}, Below, {400, 600}}},
        {"screen above, low caret", three, {100, 950, 0, 18}, panel, {}, Auto, {{100, 976}, Above, {400, 600}}},
    };
    for (const PlacementCase& c : cases) {
        // A setting is only a preference and yields when its side is short of the minimum: above
        // the caret at 800 there are 875 - 826 = 49 points, so the panel goes below, at 800 - 8 -
        // 600 = 192. With 292 points below it is kept, and the panel is shortened instead.
        const Placement placement = OverlayPlacement::resolvedPlacement(
            c.anchor, c.panel, OverlayOrientation::vertical, c.forced, c.setting, c.screens, c.minimum);
        EXPECT_EQ(placement.origin, c.expected.origin) << c.name;
        EXPECT_EQ(placement.side, c.expected.side) << c.name;
        EXPECT_EQ(placement.size, c.expected.size) << c.name;
        // The checks from here on are rules for the result itself, so they also catch a row whose
        // expected numbers are mistaken.
        const QRectF frame(placement.origin, placement.size);
        // Dereferenced without a check, so each anchor in this table must have its centre on a
        // screen.
        const QRectF visible = OverlayPlacement::screenForPoint(c.anchor.center(), c.screens.screens())->visibleFrame;
        // A panel wider than the visible frame keeps its width and sticks out, so containment is
        // asked only of those that can fit.
        if (c.panel.width() <= visible.width())
            EXPECT_TRUE(visible.contains(frame)) << c.name;
        EXPECT_FALSE(coversTheLine(frame, c.anchor, placement.side)) << c.name;
    }

    // Kept apart because these rows break the rules checked above: two have no screen under the
    // anchor, and one panel covers its caret. The far anchor is pulled back to 3360 - 400 = 2960
    // and 900 - 600 = 300. On the tiny screen the height becomes the minimum of 200, and the start
    // at 176 is lowered to 320 - 200 = 120 so that it fits.
    const struct {
        const char* name;
        ScreenSpace screens;
        QRectF anchor;
        Placement expected;
    } outOfTheWay[] = {
        // An anchor on no screen is bounded by the main one.
        {"anchor on no screen: the main one", mainRight, {5000, 5000, 0, 0}, {{2960, 300}, Below, {400, 600}}},
        // A screen with room for the content's minimum nowhere: that height, over the anchor.
        {"room nowhere", tinyScreen, {300, 150, 0, 18}, {{200, 120}, Above, {400, 200}}},
        // No screen at all: the zero rectangle bounds the panel.
        {"no screen", ScreenSpace(), {500, 700, 0, 18}, {{0, 0}, Below, {400, 600}}},
    };
    for (const auto& c : outOfTheWay) {
        EXPECT_EQ(OverlayPlacement::resolvedPlacement(c.anchor, panel, OverlayOrientation::vertical, {},
                                                      OverlaySide::automatic, c.screens, QSizeF(320, 200)),
                  c.expected)
            << c.name;
    }
}

// Stored values may be absent, of the wrong type or out of range, and reading them must still give
// a usable size and side.
TEST(OverlayPlacement, StoredSizeAndSideSettings)
{
    QTemporaryDir dir;
    platform::UserDefaults defaults(dir.filePath(QStringLiteral("defaults.json")));
    const auto [widthKey, heightKey] = OverlayPlacement::sizeKeys(OverlayOrientation::vertical);
    EXPECT_EQ(widthKey, "overlayWidth.vertical");
    EXPECT_EQ(heightKey, "overlayHeight.vertical");
    EXPECT_EQ(OverlayPlacement::sizeKeys(OverlayOrientation::horizontal).first, "overlayWidth.horizontal");

    // A value that is no number, such as a word, true or a list, counts as unset. Numbers are
    // raised to a minimum, 320 by 120 when vertical and 560 by 200 when horizontal, so 520.5 is
    // kept in the one layout and becomes 560 in the other.
    const struct {
        QVariant width;
        QVariant height;
        QSizeF vertical;
        QSizeF horizontal;
    } cases[] = {
        {{}, {}, {400, 600}, {560, 600}},
        {100.0, 80.0, {320, 120}, {560, 200}},
        {QStringLiteral("wide"), 700, {400, 700}, {560, 700}},
        {520.5, qint64(910), {520.5, 910}, {560, 910}},
        {true, QVariantList{}, {400, 600}, {560, 600}},
    };
    for (const auto& c : cases) {
        for (const OverlayOrientation orientation : {OverlayOrientation::vertical, OverlayOrientation::horizontal}) {
            const auto [w, h] = OverlayPlacement::sizeKeys(orientation);
            // One store serves all rows, so an invalid variant has to remove the key; otherwise
            // the value of an earlier row would be read.
            c.width.isValid() ? defaults.set(w, c.width) : defaults.removeObject(w);
            c.height.isValid() ? defaults.set(h, c.height) : defaults.removeObject(h);
            const QSizeF expected = orientation == OverlayOrientation::vertical ? c.vertical : c.horizontal;
            EXPECT_EQ(OverlayPlacement::persistedOverlaySize(orientation, defaults), expected)
                << c.width.toString().toStdString() << " " << int(orientation);
        }
    }

    // Matching is exact, case included: "Above" ends as automatic, just like an unknown word or a
    // number.
    const struct {
        QVariant stored;
        OverlaySide side;
    } sides[] = {{{}, OverlaySide::automatic}, {QString(), OverlaySide::automatic},
                 {QStringLiteral("below"), OverlaySide::below}, {QStringLiteral("above"), OverlaySide::above},
                 {QStringLiteral("Above"), OverlaySide::automatic}, {QStringLiteral("auto"), OverlaySide::automatic},
                 {QStringLiteral("sideways"), OverlaySide::automatic}, {7, OverlaySide::automatic}};
    for (const auto& s : sides) {
        s.stored.isValid() ? defaults.set(QStringLiteral("overlaySide"), s.stored)
                           : defaults.removeObject(QStringLiteral("overlaySide"));
        EXPECT_EQ(OverlayPlacement::sideSetting(defaults), s.side) << s.stored.toString().toStdString();
    }
}

// The upper edge is y + height here, so the new origin is the old upper edge less the new height:
// 300 + 400 - 500 = 200. Keeping y itself would make the panel grow upwards.
TEST(OverlayPlacement, AManualPositionKeepsItsTopLeftCornerInsideTheVisibleFrame)
{
    const QRectF v(0, 0, 1440, 875);
    EXPECT_EQ(OverlayPlacement::preservedOrigin({100, 300, 400, 400}, {400, 500}, v), QPointF(100, 200));
    EXPECT_EQ(OverlayPlacement::preservedOrigin({100, 500, 400, 300}, {400, 500}, v), QPointF(100, 300));
    EXPECT_EQ(OverlayPlacement::preservedOrigin({1200, 300, 400, 400}, {400, 400}, v), QPointF(1040, 300));
    // Both limits act: an upper edge at 400 would put a panel 500 high at -100, which is raised to
    // 0, and x moves from -50 to 0.
    EXPECT_EQ(OverlayPlacement::preservedOrigin({-50, 100, 400, 300}, {400, 500}, v), QPointF(0, 0));
    // Without a screen the earlier frame bounds it.
    EXPECT_EQ(OverlayPlacement::preservedOrigin({100, 300, 400, 400}, {400, 300}, std::nullopt), QPointF(100, 400));
}

// A difference of exactly one point still matches, above or below the preset, and 1.5 does not.
// NaN has to end as custom too, although every ordered comparison with it is false.
TEST(OverlayHeightPreset, MatchesWithinOnePoint)
{
    const struct {
        double height;
        OverlayHeightPreset preset;
    } cases[] = {{440, OverlayHeightPreset::small},  {441, OverlayHeightPreset::small},
                 {441.5, OverlayHeightPreset::custom}, {599, OverlayHeightPreset::medium},
                 {781, OverlayHeightPreset::large},  {959, OverlayHeightPreset::tall},
                 {0, OverlayHeightPreset::custom},   {std::numeric_limits<double>::quiet_NaN(), OverlayHeightPreset::custom}};
    for (const auto& c : cases)
        EXPECT_EQ(overlayHeightPreset::from(c.height), c.preset) << c.height;
    EXPECT_EQ(overlayHeightPreset::height(OverlayHeightPreset::large), 780);
    // The custom preset has no height of its own, so a caller has to handle the empty result.
    EXPECT_FALSE(overlayHeightPreset::height(OverlayHeightPreset::custom).has_value());
    EXPECT_EQ(fromString<OverlayHeightPreset>(u"tall"), OverlayHeightPreset::tall);
}
