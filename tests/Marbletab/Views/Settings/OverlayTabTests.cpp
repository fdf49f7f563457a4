// The Overlay tab: the appearance choice and theme rows, the layout pickers with "Minimal panel"
// and the height presets, and the behaviour switches with their help texts.
#include "SettingsTestSupport.h"

#include "Marbletab/Themes/ThemeManager.h"
#include "Marbletab/Utilities/SettingsKeys.h"
#include "Marbletab/Views/Common/ThemedContainer.h"
#include "Marbletab/Views/Settings/NativeDisclosure.h"
#include "Marbletab/Views/Settings/OverlayAppearanceSection.h"
#include "Marbletab/Views/Settings/OverlayBehaviorSection.h"
#include "Marbletab/Views/Settings/OverlayLayoutSection.h"
#include "Marbletab/Views/Settings/OverlaySettingsView.h"
#include "Marbletab/Views/Common/SegmentedPicker.h"
#include "Marbletab/Views/Settings/ThemePaletteStrip.h"
#include "Marbletab/Views/Settings/ThemeRow.h"

#include <QCheckBox>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

using namespace settingstest;

namespace {

// Builds the Overlay settings view over a fixture and checks both directions: a value stored
// beforehand has to show on the control, and a pick or click has to reach the defaults. Tab
// borrows its fixture, so table tests that need untouched defaults make a new Fixture for each
// case, while the others share the one in the test class. The selected theme is the exception, as
// it lives in the shared ThemeManager and not in the fixture.
struct Tab {
    Fixture& fixture;
    // Members are initialised in the order they are declared: the fixture reference first, then
    // the view that uses it, then the window that takes the view. Moving the view above the
    // reference would read it before it is bound.
    OverlaySettingsView* view = new OverlaySettingsView(fixture.panes().overlay, fixture.router);
    ThemedContainer container{ThemeManager::shared(), view};

    explicit Tab(Fixture& f)
        : fixture(f)
    {
        // A fixed size keeps the layout the same in each test; the theme row test works out its
        // click point from the width and height that result.
        container.resize(560, 1600);
        container.show();
        spin();
    }
    OverlayLayoutSection& layout() { return *view->layoutSection(); }
};

class OverlayTab : public ::testing::Test {
protected:
    // The theme manager outlives the test, so a theme picked in one test would otherwise still be
    // selected in the next.
    void TearDown() override { ThemeManager::shared().setSelected(Theme::system()); }
    Fixture fixture;
};

} // namespace

TEST_F(OverlayTab, TheAppearancePickerShowsTheStoredModeAndWritesOnlyWhenPicked)
{
    // The values 0, 1 and 2 are the picker's segments. Numbers outside them, such as 5 and -1,
    // show as segment 0, just as a missing value does.
    const std::vector<std::pair<std::optional<qint64>, QString>> cases{
        {std::nullopt, QStringLiteral("0")}, {1, QStringLiteral("1")}, {2, QStringLiteral("2")},
        {5, QStringLiteral("0")},            {-1, QStringLiteral("0")}};
    for (const auto& [stored, shown] : cases) {
        // The -99 only labels the case without a value in a failure message; it is never stored.
        SCOPED_TRACE(stored.value_or(-99));
        Fixture f;
        // Nothing is written for the empty case, so the check below also proves that showing the
        // picker does not create the key.
        if (stored)
            SettingsKeys::appearanceMode.write(f.defaults, *stored);
        Tab tab(f);
        EXPECT_EQ(tab.view->appearance()->appearancePicker()->current(), shown);
        // An outside value is not rewritten by showing it.
        EXPECT_EQ(f.defaults.contains(QStringLiteral("appearanceMode")), stored.has_value());
    }
    Tab tab(fixture);
    SegmentedPicker* picker = tab.view->appearance()->appearancePicker();
    EXPECT_EQ(picker->titles(), (QStringList{"System", "Light", "Dark"}));
    picker->pick(QStringLiteral("2"));
    // Segments are named by text while the setting is a number, so picking "2" has to store 2.
    EXPECT_EQ(SettingsKeys::appearanceMode.read(fixture.defaults), 2);
    picker->pick(QStringLiteral("0"));
    EXPECT_EQ(fixture.defaults.object(QStringLiteral("appearanceMode")).toLongLong(), 0);
}

TEST_F(OverlayTab, ThemeRowsListEveryThemeMarkOneAndAClickAnywhereOnARowSelectsIt)
{
    // Sets the starting point explicitly, since the selection is shared by the whole process.
    ThemeManager::shared().setSelected(Theme::system());
    Tab tab(fixture);
    const QList<ThemeRow*>& rows = tab.view->appearance()->themeRows();
    // Asserted, because the loop below indexes both lists with the same number.
    ASSERT_EQ(rows.size(), Theme::all().size());
    for (int i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows[i]->theme().id, Theme::all()[i].id);
    // Gathers each marked row and not just the first, so two marks at once fail as surely as none.
    const auto selected = [&] {
        QStringList ids;
        for (ThemeRow* row : rows)
            if (row->isSelected())
                ids << row->theme().id;
        return ids;
    };
    EXPECT_EQ(selected(), QStringList{Theme::system().id});

    // In the gap between the tagline and the check mark.
    ThemeRow* sage = rows.last();
    // The point lies 60 from the right edge at half height: in a row 500 wide that is x = 440. The
    // press goes to the row itself and not to a label or button found inside it.
    QTest::mouseClick(sage, Qt::LeftButton, {}, QPoint(sage->width() - 60, sage->height() / 2));
    EXPECT_EQ(ThemeManager::shared().selected().id, sage->theme().id);
    // The manager has the new theme, and the rows have followed it: the earlier mark is gone
    // without the view being rebuilt.
    EXPECT_EQ(selected(), QStringList{sage->theme().id});
    EXPECT_EQ(sage->accessibleName(), sage->theme().name);
    EXPECT_EQ(sage->accessibleDescription(), QStringLiteral("Selected"));
    EXPECT_TRUE(rows.first()->accessibleDescription().isEmpty());
}

TEST_F(OverlayTab, ThePaletteStripRingsOnlyTheSurfaceAndFallsBackForMissingTypeColours)
{
    // The theme is a local copy, so taking out the colour for code does not touch the built-in
    // palette.
    Theme theme = Theme::slate();
    theme.typeColors.remove(ContentType::code);
    ThemePaletteStrip strip(theme);
    const auto swatches = strip.swatches();
    ASSERT_EQ(swatches.size(), 5);
    // Each swatch is a pair of its colour and whether a ring is drawn round it.
    EXPECT_EQ(swatches[0], std::make_pair(theme.surface.resolved(), true));
    EXPECT_EQ(swatches[1], std::make_pair(theme.accent.resolved(), false));
    // The fourth swatch stands for code. Its colour was removed above, so the secondary text
    // colour takes its place and the strip still has five swatches.
    EXPECT_EQ(swatches[3].first, theme.textSecondary.resolved());
    for (int i = 1; i < 5; ++i)
        EXPECT_FALSE(swatches[i].second);
}

TEST_F(OverlayTab, LayoutPickersShowTheStoredValuesAndTheHeightPresetsWithinAPoint)
{
    {
        // The inner block ends this view before the loop below writes heights, so it does not
        // react to them.
        Tab tab(fixture);
        EXPECT_EQ(tab.layout().densityPicker()->current(), QStringLiteral("full"));
        EXPECT_EQ(tab.layout().positionPicker()->current(), QStringLiteral("auto"));
        EXPECT_EQ(tab.layout().heightPicker()->current(), QStringLiteral("medium"));
        EXPECT_FALSE(tab.layout().minimalPanelToggle()->isChecked());
        EXPECT_FALSE(tab.layout().visibleControlsDisclosure()->isExpanded());
        // The switches are made only while the group is open, so a closed group gives an empty
        // list and not hidden boxes.
        EXPECT_TRUE(tab.layout().visibleControlToggles().isEmpty());
        EXPECT_TRUE(tab.layout().minimalPanelToggle()->toolTip().contains(fixture.chromeShortcut));

        tab.layout().densityPicker()->pick(QStringLiteral("list"));
        tab.layout().positionPicker()->pick(QStringLiteral("above"));
        EXPECT_EQ(SettingsKeys::panelDensity.read(fixture.defaults), QStringLiteral("list"));
        EXPECT_EQ(SettingsKeys::overlaySide.read(fixture.defaults), QStringLiteral("above"));
        tab.layout().heightPicker()->pick(QStringLiteral("tall"));
        EXPECT_EQ(SettingsKeys::overlayHeightVertical.read(fixture.defaults), 960.0);
        // Read after three picks, the count of one shows that only the height pick asked for the
        // panel to be resized.
        EXPECT_EQ(fixture.heightApplied, 1);
    }
    // A preset matches up to and including one point away: tall stores 960, so 959 and 961 both
    // show it. In the same way 601 is still medium, while 601.5 is just too far and selects
    // nothing. Heights between the presets are allowed and simply leave the picker empty.
    const std::vector<std::pair<double, QString>> heights{
        {440, "small"}, {600.6, "medium"}, {601, "medium"}, {601.5, ""}, {779.2, "large"}, {959, "tall"}, {961, "tall"}, {300, ""}};
    for (const auto& [stored, shown] : heights) {
        SCOPED_TRACE(stored);
        SettingsKeys::overlayHeightVertical.write(fixture.defaults, stored);
        Tab tab(fixture);
        EXPECT_EQ(tab.layout().heightPicker()->current(), shown);
    }
    // A density or side that no option has selects none and stays stored.
    fixture.defaults.set(QStringLiteral("panelDensity"), QStringLiteral("dense"));
    Tab tab(fixture);
    EXPECT_TRUE(tab.layout().densityPicker()->current().isEmpty());
    // Showing the tab leaves the unknown text alone; falling back to a default here would lose a
    // value the user never changed.
    EXPECT_EQ(SettingsKeys::panelDensity.read(fixture.defaults), QStringLiteral("dense"));
}

TEST_F(OverlayTab, MinimalPanelReadsTheBarsAndTheChromeOverrideAndWritesAllFive)
{
    struct Case {
        // In the order of the keys array below: tabs, filter bar, toolbar, search. The two are
        // matched by index, so they have to be changed together.
        std::array<bool, 4> bars;
        // With 0 the bars decide, and the panel is minimal only if all four are off. A 1 makes it
        // minimal even with all bars on, and a 2 keeps it from being minimal with all of them off.
        // An unknown number such as 7 counts as 0.
        qint64 override;
        bool on;
    };
    const Case cases[]{
        {{true, true, true, true}, 0, false},   {{false, false, false, false}, 0, true},
        {{false, false, false, true}, 0, false}, {{true, true, true, true}, 1, true},
        {{false, false, false, false}, 2, false}, {{false, false, false, false}, 7, true},
    };
    const SettingsKey<bool> keys[]{SettingsKeys::showOverlayTabs, SettingsKeys::showOverlayFilterBar,
                                   SettingsKeys::showOverlayToolbar, SettingsKeys::showOverlaySearch};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.override << " " << c.bars[3]);
        Fixture f;
        for (int i = 0; i < 4; ++i)
            keys[i].write(f.defaults, c.bars[size_t(i)]);
        SettingsKeys::chromeOverride.write(f.defaults, c.override);
        Tab tab(f);
        QCheckBox* minimal = tab.layout().minimalPanelToggle();
        ASSERT_EQ(minimal->isChecked(), c.on);
        // The click turns the state round and writes it to all four bars. In the third case only
        // search is on, so the panel is not minimal: the click switches search off too and the box
        // becomes checked. In the fourth the override alone made it minimal, and the click leaves
        // all bars on.
        minimal->click();
        for (const auto& key : keys)
            EXPECT_EQ(key.read(f.defaults), c.on);
        // The override has to go back to 0, or an old 1 or 2 would still outweigh the bars just
        // written and the box would not follow the click.
        EXPECT_EQ(SettingsKeys::chromeOverride.read(f.defaults), 0);
        EXPECT_EQ(minimal->isChecked(), !c.on);
    }
}

TEST_F(OverlayTab, TheVisibleControlsGroupOpensThroughTheRouterAndOnlyBarSwitchesClearTheOverride)
{
    Tab tab(fixture);
    tab.layout().visibleControlsDisclosure()->click();
    EXPECT_TRUE(fixture.router.isExpanded(SettingsDisclosureGroup::visibleControls));
    // These pointers are good only while the group stays open, so the list is used before the
    // router closes it at the end.
    const QList<QCheckBox*> toggles = tab.layout().visibleControlToggles();
    QStringList titles;
    for (QCheckBox* toggle : toggles)
        titles << toggle->text();
    EXPECT_EQ(titles, (QStringList{"Show tabs", "Show filter bar", "Show toolbar", "Show search",
                                   "Restore these controls on reopen"}));
    EXPECT_TRUE(toggles[4]->toolTip().contains(fixture.chromeShortcut));

    SettingsKeys::chromeOverride.write(fixture.defaults, 1);
    // The fifth switch is about reopening and not about a bar, so the override of 1 has to survive
    // it.
    toggles[4]->click();
    EXPECT_TRUE(SettingsKeys::resetChromeOnReopen.read(fixture.defaults));
    EXPECT_EQ(SettingsKeys::chromeOverride.read(fixture.defaults), 1);
    for (int i = 0; i < 4; ++i) {
        // Set anew for each switch, because the click before has just cleared it. Each of the four
        // therefore proves by itself that it clears the override.
        SettingsKeys::chromeOverride.write(fixture.defaults, 2);
        toggles[i]->click();
        EXPECT_EQ(SettingsKeys::chromeOverride.read(fixture.defaults), 0) << i;
    }
    // The bars start out on, so one click each has switched them off; search stands here for the
    // last of them.
    EXPECT_FALSE(SettingsKeys::showOverlaySearch.read(fixture.defaults));
    // All four off: the panel is minimal.
    EXPECT_TRUE(tab.layout().minimalPanelToggle()->isChecked());

    fixture.router.setExpanded(SettingsDisclosureGroup::visibleControls, false);
    EXPECT_TRUE(tab.layout().visibleControlToggles().isEmpty());
}

TEST_F(OverlayTab, BehaviourSwitchesWriteTheirKeysAndTheHelpNamesTheCurrentShortcuts)
{
    // Both texts are set before the view is built and are not the usual combinations, so a help
    // text with a fixed shortcut written into it would fail.
    fixture.summonShortcut = QStringLiteral("Super+Alt+Q");
    fixture.keepOpenShortcut = QStringLiteral("Ctrl+Shift+K");
    Tab tab(fixture);
    OverlayBehaviorSection& behavior = *tab.view->behavior();
    const QString filterHelp = behavior.toggle(QStringLiteral("Remember last filter"))->toolTip();
    EXPECT_TRUE(filterHelp.contains(QStringLiteral("every Super+Alt+Q opens on All.")));
    // Only filters that exist.
    EXPECT_FALSE(filterHelp.contains(QStringLiteral("Pinned")));
    EXPECT_TRUE(behavior.toggle(QStringLiteral("Keep the overlay open"))->toolTip().contains(
        QStringLiteral("Also toggles with Ctrl+Shift+K (rebindable) and the pin button in the overlay footer.")));

    // Pairs each title on the tab with the key it has to write, so two switches wired to each
    // other's keys are caught.
    const std::pair<const char*, SettingsKey<bool>> bound[]{
        {"Remember last filter", SettingsKeys::rememberOverlayFilter}, {"Keep the overlay open", SettingsKeys::keepOverlayOpen},
        {"History", SettingsKeys::stickyHistory}, {"Saved", SettingsKeys::stickySaved}, {"Lists", SettingsKeys::stickyLists},
        {"Saved → last-used group", SettingsKeys::groupsOpenLastGroup},
        {"Lists → last-used list", SettingsKeys::listsOpenLastList},
    };
    for (const auto& [title, key] : bound) {
        // Two of the titles hold an arrow, which is outside ASCII, so the text is decoded as UTF-8
        // before the lookup.
        QCheckBox* toggle = behavior.toggle(QString::fromUtf8(title));
        ASSERT_NE(toggle, nullptr) << title;
        // Off before the click and on after it: the stored true can only come from this switch.
        EXPECT_FALSE(toggle->isChecked());
        toggle->click();
        EXPECT_TRUE(key.read(fixture.defaults)) << title;
    }

    // The caption follows the row-number switch at once.
    EXPECT_EQ(behavior.rowNumbersCaption()->text(),
              QStringLiteral("Rows 1–9 show their Ctrl-number only while you hold Ctrl (default)."));
    // The same view is used before and after, so the caption has to change while it is on screen
    // and not just when the tab is built again.
    behavior.toggle(QStringLiteral("Always show row numbers"))->click();
    EXPECT_EQ(behavior.rowNumbersCaption()->text(), QStringLiteral("Rows 1–9 always show their Ctrl-number."));
}

TEST_F(OverlayTab, TheBadgeStyleIsBareDigitOnlyForExactlyThatText)
{
    // The comparison is exact and minds the case: "BareDigit" with a capital B is not the option's
    // name and shows the chip, like a missing value.
    const std::vector<std::pair<std::optional<QString>, QString>> cases{
        {std::nullopt, "chip"}, {"chip", "chip"}, {"", "chip"}, {"BareDigit", "chip"}, {"bareDigit", "bareDigit"}};
    for (const auto& [stored, shown] : cases) {
        Fixture f;
        // The case without a value writes nothing, so it tests a key that is really absent.
        if (stored)
            SettingsKeys::rowNumberBadgeStyle.write(f.defaults, *stored);
        Tab tab(f);
        EXPECT_EQ(tab.view->behavior()->badgeStylePicker()->current(), shown) << stored.value_or("absent").toStdString();
    }
    Tab tab(fixture);
    tab.view->behavior()->badgeStylePicker()->pick(QStringLiteral("bareDigit"));
    // The picker writes the same spelling that the table above accepts, so the choice is
    // recognised when the tab is opened again.
    EXPECT_EQ(SettingsKeys::rowNumberBadgeStyle.read(fixture.defaults), QStringLiteral("bareDigit"));
}
