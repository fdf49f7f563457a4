/*
 * Checks how the selected theme is read from stored settings, written back and announced. Each
 * test builds its own ThemeManager on the fixture's settings store and appearance object, and
 * where a test needs a stored id it is set before the manager exists, so the manager starts from
 * it. Signal spies are attached after construction and therefore count only what the later calls
 * cause.
 */
#include "Marbletab/Themes/AppearanceManager.h"
#include "Marbletab/Themes/Contrast.h"
#include "Marbletab/Themes/ThemeManager.h"
#include "Marbletab/Views/Common/ThemedContainer.h"
#include "Platform/UserDefaults.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

const QString themeKey = QStringLiteral("Tovan.theme");

struct ThemeManagerFixture : ::testing::Test {
    // Declaration order matters: defaults takes its path from dir and appearance takes defaults,
    // so each is built after what it uses and destroyed before it.
    QTemporaryDir dir;
    platform::UserDefaults defaults{dir.filePath(QStringLiteral("settings.json"))};
    AppearanceManager appearance{defaults, nullptr};

    // Runs before the members are destroyed, so the mode change still finds appearance and its
    // settings store alive.
    void TearDown() override { appearance.applyMode(AppearanceMode::system); }
};

} // namespace

using ThemeManagerTest = ThemeManagerFixture;

TEST_F(ThemeManagerTest, NoStoredThemeGivesSystemAndWritesNothing)
{
    ThemeManager manager(defaults, appearance);
    EXPECT_EQ(manager.selected().id, QStringLiteral("system"));
    // Falling back to system must leave the key absent, so that "nothing chosen" stays distinct
    // from a stored choice.
    EXPECT_FALSE(defaults.contains(themeKey));
}

TEST_F(ThemeManagerTest, PickingTheSameThemeAgainWritesAndSignalsNothing)
{
    defaults.set(themeKey, QStringLiteral("linen"));
    ThemeManager manager(defaults, appearance);
    EXPECT_EQ(manager.selected().id, QStringLiteral("linen"));

    QSignalSpy changed(&manager, &ThemeManager::themeChanged);
    QSignalSpy written(&defaults, &platform::UserDefaults::valueChanged);
    manager.setSelected(Theme::linen());
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(written.count(), 0);
}

TEST_F(ThemeManagerTest, UnknownStoredIdShowsSystemAndStaysUntilAnotherThemeIsPicked)
{
    // The capital S makes this id unknown: ids match by exact case, and the theme's id is "slate".
    defaults.set(themeKey, QStringLiteral("Slate"));
    ThemeManager manager(defaults, appearance);
    EXPECT_EQ(manager.selected().id, QStringLiteral("system"));

    // System is already what the manager shows, so picking it is no change and the unknown id
    // survives in the settings.
    manager.setSelected(Theme::system());
    EXPECT_EQ(defaults.string(themeKey), QStringLiteral("Slate"));

    QSignalSpy changed(&manager, &ThemeManager::themeChanged);
    manager.setSelected(Theme::sage());
    EXPECT_EQ(defaults.string(themeKey), QStringLiteral("sage"));
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(ThemeManagerTest, ContainerShowsTheSelectedThemeAndFollowsChanges)
{
    defaults.set(themeKey, QStringLiteral("slate"));
    ThemeManager manager(defaults, appearance);
    // Light is fixed first because the highlight colours expected below are computed from
    // accent.light().
    appearance.applyMode(AppearanceMode::light);

    auto* label = new QLabel(QStringLiteral("content"));
    QLabel outside;
    ThemedContainer container(manager, label);
    EXPECT_EQ(ThemedContainer::theme(label).id, QStringLiteral("slate"));
    EXPECT_EQ(ThemedContainer::theme(&outside).id, QStringLiteral("system"));
    EXPECT_EQ(label->palette().color(QPalette::Highlight), contrast::textFill(Theme::slate().accent.light()));

    manager.setSelected(Theme::vapor());
    EXPECT_EQ(defaults.string(themeKey), QStringLiteral("vapor"));
    EXPECT_EQ(ThemedContainer::theme(label).id, QStringLiteral("vapor"));
    EXPECT_TRUE(ThemedContainer::theme(label).isGlass);
    // The accent as a fill that white text reads on.
    EXPECT_EQ(label->palette().color(QPalette::Highlight), contrast::textFill(Theme::vapor().accent.light()));
    EXPECT_GE(contrast::ratio(label->palette().color(QPalette::HighlightedText),
                              label->palette().color(QPalette::Highlight)),
              contrast::text);
}

TEST_F(ThemeManagerTest, SchemeChangeRepaintsThroughThemeChanged)
{
    ThemeManager manager(defaults, appearance);
    appearance.applyMode(AppearanceMode::light);
    QSignalSpy changed(&manager, &ThemeManager::themeChanged);
    appearance.applyMode(AppearanceMode::dark);
    EXPECT_EQ(changed.count(), 1);
    // Applying the mode already in force must not signal again, so the count stays at 1.
    appearance.applyMode(AppearanceMode::dark);
    EXPECT_EQ(changed.count(), 1);
}
