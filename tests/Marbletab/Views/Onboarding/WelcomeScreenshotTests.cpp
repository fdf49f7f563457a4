// The welcome window rendered offscreen in every theme, light and dark, before and after the
// accessibility switch is on, with and without a tray: <build>/screenshots/onboarding/.
#include "Marbletab/Themes/ThemeManager.h"
#include "Marbletab/Views/Common/ThemedContainer.h"
#include "WelcomeFixture.h"
#include "support/SaveScreenshot.h"
#include "support/ScopedAppearance.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

void render(WelcomeFixture& f, const QString& hotkey, const QString& name)
{
    auto* view = new WelcomeView(hotkey, [] {}, f.dependencies());
    ThemedContainer window(ThemeManager::shared(), view);
    window.show();
    window.resize(window.sizeHint()); // adjustSize() would clamp to two thirds of the screen
    QTest::qWait(10);
    const QImage image = saveScreenshot(window, QStringLiteral(TOVAN_SCREENSHOT_DIR), name);
    EXPECT_EQ(image.width(), 460);
    EXPECT_GT(image.height(), 300);
}

} // namespace

TEST(WelcomeScreenshots, EveryThemeLightAndDark)
{
    forEachAppearance([&](const Theme& theme, bool dark) {
        WelcomeFixture f;
        render(f, "Super+Shift+V", "welcome-" + appearanceFileName(theme, dark));
    });
}

TEST(WelcomeScreenshots, GrantedWithoutATrayAndWithALongShortcut)
{
    for (bool dark : {false, true}) {
        ScopedAppearance appearance(Theme::system(), dark);
        WelcomeFixture granted;
        granted.trusted = true;
        render(granted, "Super+Shift+V", QStringLiteral("welcome-granted-%1").arg(dark ? "dark" : "light"));

        WelcomeFixture noTray;
        noTray.trayAvailable = false;
        noTray.hotkey = QStringLiteral("Ctrl+Alt+Shift+Super+Page Down");
        noTray.settings.set("autoPasteOnEnter", false);
        render(noTray, *noTray.hotkey, QStringLiteral("welcome-no-tray-%1").arg(dark ? "dark" : "light"));
    }
}
