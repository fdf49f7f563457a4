/*
 * Checks how a stored mode and the desktop's preference combine into one dark flag, the
 * application palette and a change signal. The fixture gives its tests a settings file in a
 * temporary directory, but palette and style belong to the QApplication that the tests share, so
 * teardown has to put them back. The last test works on the standard store instead, because the
 * static apply() takes no store.
 */
#include "Marbletab/Themes/AppearanceManager.h"
#include "Marbletab/Themes/ControlStyle.h"
#include "Marbletab/Themes/Theme.h"
#include "Platform/AppearancePortal.h"
#include "Platform/UserDefaults.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QSignalSpy>
#include <QStyle>
#include <QTemporaryDir>

namespace {

struct AppearanceFixture : ::testing::Test {
    // Must stay above defaults: members are initialised in order, and defaults takes its path from
    // this directory.
    QTemporaryDir dir;
    platform::UserDefaults defaults{dir.filePath(QStringLiteral("settings.json"))};
    // Captured before the test body changes anything, so it serves both as the expected system
    // palette and as the one to restore.
    QPalette originalPalette = QApplication::palette();

    void TearDown() override
    {
        // Leave the application as the next test expects it.
        AppearanceManager manager(defaults, nullptr);
        // The test body's own manager is already destroyed here, so a fresh one has to leave the
        // forced mode.
        manager.applyMode(AppearanceMode::system);
        QApplication::setPalette(originalPalette);
    }
};

bool appIsDark()
{
    return QApplication::palette().color(QPalette::Window).lightness() < 128;
}

} // namespace

TEST(AppearanceMode, RawValues)
{
    EXPECT_EQ(appearanceModeFromRawValue(0), AppearanceMode::system);
    EXPECT_EQ(appearanceModeFromRawValue(1), AppearanceMode::light);
    EXPECT_EQ(appearanceModeFromRawValue(2), AppearanceMode::dark);
    // The low 32 bits of 1LL << 40 are zero, so narrowing the value to int before the check would
    // wrongly accept it as system.
    for (long long raw : {-1LL, 3LL, 1LL << 40})
        EXPECT_EQ(appearanceModeFromRawValue(raw), std::nullopt);
}

using AppearanceManagerTest = AppearanceFixture;

TEST_F(AppearanceManagerTest, ForcedModesSetOurPaletteAndSystemRestoresThePlatformOne)
{
    AppearanceManager manager(defaults, nullptr);
    ASSERT_FALSE(manager.isDark()) << "the offscreen platform palette is light";
    // Created after the manager, so it counts only the mode changes made below.
    QSignalSpy changed(&manager, &AppearanceManager::appearanceChanged);

    defaults.set(QStringLiteral("appearanceMode"), 2);
    manager.applyStoredMode();
    EXPECT_EQ(manager.mode(), AppearanceMode::dark);
    EXPECT_TRUE(manager.isDark());
    EXPECT_TRUE(appIsDark());
    // ControlStyle must be the application's outermost style, with Fusion beneath it as the base.
    const auto* style = qobject_cast<const ControlStyle*>(QApplication::style());
    ASSERT_NE(style, nullptr) << "the style that draws legible control borders";
    EXPECT_EQ(style->baseStyle()->name().toLower(), QStringLiteral("fusion"));
    EXPECT_EQ(changed.count(), 1);

    defaults.set(QStringLiteral("appearanceMode"), 1);
    manager.applyStoredMode();
    EXPECT_FALSE(manager.isDark());
    EXPECT_EQ(QApplication::palette().color(QPalette::Window),
              AppearanceManager::lightPalette().color(QPalette::Window));

    // Out of range behaves like 0: back to the platform palette.
    defaults.set(QStringLiteral("appearanceMode"), 7);
    manager.applyStoredMode();
    EXPECT_EQ(manager.mode(), AppearanceMode::system);
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), originalPalette.color(QPalette::Window));
    // One signal each for dark, light and system. The last step keeps isDark() false, so the
    // signal reports more than a flip between light and dark.
    EXPECT_EQ(changed.count(), 3);
}

TEST_F(AppearanceManagerTest, SystemModeFollowsTheDesktopPreference)
{
    AppearanceManager manager(defaults, nullptr);
    manager.applyMode(AppearanceMode::system);
    QSignalSpy changed(&manager, &AppearanceManager::appearanceChanged);

    manager.setDesktopPrefersDark(true);
    EXPECT_TRUE(manager.isDark());
    EXPECT_TRUE(appIsDark());
    // No known preference falls back to the platform palette, which is light here.
    manager.setDesktopPrefersDark(std::nullopt);
    EXPECT_FALSE(manager.isDark());
    EXPECT_EQ(changed.count(), 2);

    // A forced mode ignores the desktop.
    manager.applyMode(AppearanceMode::light);
    manager.setDesktopPrefersDark(true);
    EXPECT_FALSE(manager.isDark());
    // The preference that arrived during the forced mode was remembered, so returning to system
    // turns dark without another call from the desktop.
    manager.applyMode(AppearanceMode::system);
    EXPECT_TRUE(manager.isDark());
}

TEST_F(AppearanceManagerTest, ForcedDarkShowsEveryThemeColourDark)
{
    platform::UserDefaults& standard = platform::UserDefaults::standard();
    standard.set(QStringLiteral("appearanceMode"), 2);
    AppearanceManager::apply();
    EXPECT_TRUE(AppearanceManager::isDarkTheme());
    EXPECT_EQ(Theme::slate().surface.resolved(), QColor(0x1b1d22));
    EXPECT_EQ(Theme::system().surface.resolved(),
              AppearanceManager::darkPalette().color(QPalette::Window));

    standard.set(QStringLiteral("appearanceMode"), 0);
    AppearanceManager::apply();
    EXPECT_FALSE(AppearanceManager::isDarkTheme());
    EXPECT_EQ(Theme::slate().surface.resolved(), QColor(0xf4f5f7));
    // This store is not the fixture's temporary one, so the key is removed to keep the mode from
    // reaching later tests.
    standard.removeObject(QStringLiteral("appearanceMode"));
}
