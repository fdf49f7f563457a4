// The welcome window rendered offscreen in every theme, light and dark, before and after the
// accessibility switch is on, with and without a tray, on small screens, and switched between
// themes while it shows: <build>/screenshots/onboarding/.
#include "Marbletab/Themes/ThemeManager.h"
#include "Marbletab/Views/Common/ThemedContainer.h"
#include "Marbletab/Views/Common/WelcomePresentationCoordinator.h"
#include "Marbletab/Views/Onboarding/WelcomeWindowController.h"
#include "WelcomeFixture.h"
#include "support/LiveRetheme.h"
#include "support/SaveScreenshot.h"
#include "support/ScopedAppearance.h"
#include "support/ScreenshotChecks.h"
#include "support/SmallScreens.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

// Shows the welcome view offscreen at its natural size, saves the picture and passes the window to
// the shared screenshot checks. render() builds the view from the fixture at once, so a test has
// to set the switch, the tray and the settings before calling it. The small-screen test goes
// through the window controller instead, and the live test hands over a factory for the window
// whose themes are switched while it shows.
void render(WelcomeFixture& f, const QString& hotkey, const QString& name)
{
    // The dependencies capture the address of f, so the fixture has to outlive the view. It does:
    // the window ends with this function, f with the caller.
    auto* view = new WelcomeView(hotkey, [] {}, f.dependencies());
    ThemedContainer window(ThemeManager::shared(), view);
    window.show();
    window.resize(window.sizeHint()); // adjustSize() would clamp to two thirds of the screen
    QTest::qWait(10);
    const QImage image = saveScreenshot(window, QStringLiteral(TOVAN_SCREENSHOT_DIR), name);
    EXPECT_EQ(image.width(), 460);
    EXPECT_GT(image.height(), 300);
    screenshotchecks::expectShowsWell(window, name);
}

} // namespace

TEST(WelcomeScreenshots, EveryThemeLightAndDark)
{
    forEachAppearance([&](const Theme& theme, bool dark) {
        // A new fixture for each appearance brings its own temporary settings file, so nothing
        // stored for one picture reaches the next.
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
        // Stored before render() builds the view, so the view starts with automatic paste already
        // off.
        noTray.settings.set("autoPasteOnEnter", false);
        render(noTray, *noTray.hotkey, QStringLiteral("welcome-no-tray-%1").arg(dark ? "dark" : "light"));
    }
}

TEST(WelcomeScreenshots, OnSmallScreens)
{
    forEachSmallScreen([&](const SmallScreen& screen) {
        WelcomeFixture f;
        std::vector<std::function<void()>> queued; // the coordinator's later work: not needed here
        // The coordinator and the controller are declared after the fixture and the queue they
        // refer to, so they are destroyed first.
        WelcomePresentationCoordinator coordinator({[] { return QList<QWidget*>{}; }, [] { return false; },
                                                    [&](std::function<void()> work) { queued.push_back(std::move(work)); },
                                                    [](QWidget*) {}});
        WelcomeWindowController controller({f.dependencies(), &coordinator, [](QWidget* window) { window->show(); }, {}});
        controller.show("Super+Shift+V");
        // A failed ASSERT leaves this lambda, not the whole test; it keeps the null window from
        // being dereferenced below.
        ASSERT_TRUE(controller.window());
        shootOnSmallScreen(*controller.window(), screen, QStringLiteral(TOVAN_SCREENSHOT_DIR),
                           QStringLiteral("welcome-window"));
        controller.window()->close();
    });
}

TEST(WelcomeScreenshots, FollowsEveryThemeLive)
{
    WelcomeFixture f;
    expectRethemesLive(
        [&] {
            auto window = std::make_unique<ThemedContainer>(ThemeManager::shared(),
                                                            new WelcomeView("Super+Shift+V", [] {}, f.dependencies()));
            window->show();
            window->resize(window->sizeHint());
            return window;
        },
        QStringLiteral(TOVAN_SCREENSHOT_DIR), QStringLiteral("welcome"), [] { QTest::qWait(10); });
}
