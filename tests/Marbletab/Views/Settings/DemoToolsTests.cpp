// The "Demo & screenshots…" group of the General tab: the scenarios start demo mode, one "Stop
// Demo Mode" ends it, the banner follows, and the capture appearance picker forces and reads the
// application's appearance.
#include "SettingsTestSupport.h"

#include "Marbletab/Views/Common/SegmentedPicker.h"
#include "Marbletab/Views/Settings/DemoToolSection.h"
#include "Marbletab/Views/Settings/GeneralSettingsView.h"
#include "Marbletab/Views/Settings/NativeDisclosure.h"
#include "Marbletab/Views/Settings/SettingsHighlight.h"

#include <QAbstractButton>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace settingstest;

namespace {

QStringList titles(const QList<QPushButton*>& buttons)
{
    QStringList result;
    for (QPushButton* button : buttons)
        result << button->accessibleName() + (button->isEnabled() ? " on" : " off");
    return result;
}

int anchored(QWidget& root, const QString& id)
{
    int count = 0;
    for (QWidget* widget : root.findChildren<QWidget*>())
        if (SettingsHighlight::anchor(widget) == id)
            ++count;
    return count;
}

} // namespace

TEST(DemoTools, TheGroupOpensTheToolsAndTheScenariosStartAndStopDemoMode)
{
    Fixture fixture;
    GeneralSettingsView tab(fixture.panes().general, fixture.router);
    tab.show();
    EXPECT_EQ(tab.demoTools(), nullptr);
    EXPECT_TRUE(GeneralSettingsView::anchors({}).contains(QStringLiteral("demo.disable")));
    tab.demoDisclosure()->click();
    ASSERT_NE(tab.demoTools(), nullptr);
    DemoToolSection& tools = *tab.demoTools();

    spin();
    // Off: no banner, four live scenarios, a disabled stop button below them.
    EXPECT_FALSE(tools.banner()->isVisibleTo(&tab));
    EXPECT_EQ(titles(tools.scenarioButtons()),
              (QStringList{"Showcase on", "Minimal on", "Heavy History on", "Light & Dark on"}));
    EXPECT_TRUE(tools.stopButton()->isVisibleTo(&tab));
    EXPECT_FALSE(tools.stopButton()->isEnabled());
    EXPECT_GT(tools.stopButton()->mapTo(&tools, QPoint()).y(), tools.scenarioButtons().last()->mapTo(&tools, QPoint()).y());
    EXPECT_EQ(anchored(tab, QStringLiteral("demo.disable")), 1);

    // "Minimal": demo mode on with four items; the banner and the live stop button lead.
    tools.scenarioButtons()[1]->click();
    spin();
    EXPECT_TRUE(fixture.demo->isActive());
    EXPECT_EQ(fixture.demoList.size(), 4u);
    EXPECT_TRUE(tools.banner()->isVisibleTo(&tab));
    EXPECT_TRUE(tools.stopButton()->isEnabled());
    EXPECT_LT(tools.stopButton()->mapTo(&tools, QPoint()).y(), tools.scenarioButtons().first()->mapTo(&tools, QPoint()).y());
    EXPECT_EQ(titles(tools.scenarioButtons()),
              (QStringList{"Showcase off", "Minimal off", "Heavy History off", "Light & Dark off"}));
    EXPECT_EQ(anchored(tab, QStringLiteral("demo.disable")), 1);

    tools.stopButton()->click();
    EXPECT_FALSE(fixture.demo->isActive());
    EXPECT_TRUE(fixture.demoList.empty());
    EXPECT_FALSE(tools.banner()->isVisibleTo(&tab));

    // "Light & Dark" shows the showcase set and leaves the appearance alone.
    tools.scenarioButtons()[3]->click();
    EXPECT_EQ(fixture.demoList.size(), 12u);
    EXPECT_TRUE(fixture.appliedAppearances.isEmpty());
    fixture.demo->disable();   // from the tray menu: the section follows
    EXPECT_TRUE(tools.scenarioButtons()[0]->isEnabled());
}

TEST(DemoTools, WhileDemoModeRunsTheGroupStaysOpenWithItsStopButton)
{
    Fixture fixture;
    GeneralSettingsView tab(fixture.panes().general, fixture.router);
    tab.show();
    // Turned on elsewhere (the tray's demo menu) while the group is closed: it opens.
    fixture.demo->enable(DemoScenario::minimal);
    spin();
    ASSERT_NE(tab.demoTools(), nullptr);
    EXPECT_TRUE(tab.demoDisclosure()->isExpanded());
    EXPECT_TRUE(tab.demoTools()->stopButton()->isVisibleTo(&tab));

    // A click on its header cannot fold it away from the stop button.
    EXPECT_FALSE(tab.demoDisclosure()->isEnabled());
    tab.demoDisclosure()->click();
    fixture.router.setExpanded(SettingsDisclosureGroup::demoScreenshots, false);
    spin();
    ASSERT_NE(tab.demoTools(), nullptr);
    EXPECT_TRUE(tab.demoDisclosure()->isExpanded());
    EXPECT_TRUE(tab.demoTools()->banner()->isVisibleTo(&tab));

    // Stopped: the group folds again on request.
    tab.demoTools()->stopButton()->click();
    spin();
    EXPECT_TRUE(tab.demoDisclosure()->isEnabled());
    tab.demoDisclosure()->click();
    spin();
    EXPECT_EQ(tab.demoTools(), nullptr);

    // A settings window opened while demo mode runs shows the group open.
    fixture.demo->enable(DemoScenario::minimal);
    fixture.router.setExpanded(SettingsDisclosureGroup::demoScreenshots, false);
    GeneralSettingsView later(fixture.panes().general, fixture.router);
    later.show();
    spin();
    ASSERT_NE(later.demoTools(), nullptr);
    EXPECT_TRUE(later.demoTools()->stopButton()->isEnabled());
}

TEST(DemoTools, TheAppearancePickerForcesAndRereadsTheApplicationsAppearance)
{
    Fixture fixture;
    fixture.router.setExpanded(SettingsDisclosureGroup::demoScreenshots, true);
    GeneralSettingsView tab(fixture.panes().general, fixture.router);
    tab.show();
    ASSERT_NE(tab.demoTools(), nullptr);
    SegmentedPicker* picker = tab.demoTools()->appearancePicker();
    EXPECT_EQ(picker->current(), QStringLiteral("system"));
    EXPECT_TRUE(fixture.appliedAppearances.isEmpty());   // showing what is in effect applies nothing

    picker->segment(QStringLiteral("dark"))->click();
    picker->segment(QStringLiteral("system"))->click();
    EXPECT_EQ(fixture.appliedAppearances, (QList{DemoCaptureAppearance::dark, DemoCaptureAppearance::system}));

    // Forced light from the tray menu while the tab was hidden: shown again, the picker says so.
    tab.hide();
    fixture.appearance = DemoCaptureAppearance::light;
    tab.show();
    EXPECT_EQ(picker->current(), QStringLiteral("light"));
}
