// The statistics window with a month of data, in the six themes, light and dark, on small
// screens, and switched between themes while it shows, written under screenshots/statistics for
// people to look at.
#include "AnalyticsFixture.h"

#include "Marbletab/Themes/ThemeManager.h"
#include "Marbletab/Views/Common/ThemedContainer.h"
#include "Marbletab/Views/Statistics/AnalyticsView.h"
#include "Marbletab/Views/Statistics/AnalyticsWindowController.h"
#include "support/LiveRetheme.h"
#include "support/SaveScreenshot.h"
#include "support/ScopedAppearance.h"
#include "support/ScreenshotChecks.h"
#include "support/SmallScreens.h"

#include <QCoreApplication>
#include <QVBoxLayout>

#include <gtest/gtest.h>

// Fills a fixture with a month of captures in each test, puts the statistics view on its manager
// and hands the shown widget to helpers that take the pictures. The first test builds a bare
// themed window for each appearance, the second goes through the window controller as the app
// would, and the third passes a factory so the helper can make the window itself. The fixture is
// filled before a view exists and outlives the views that read its manager.
TEST(AnalyticsScreenshots, AMonthOfDataInEveryThemeLightAndDark)
{
    AnalyticsFixture f;
    f.fillMonth();
    forEachAppearance([&](const Theme& theme, bool dark) {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* view = new AnalyticsView(*f.manager);
        layout->addWidget(new ThemedContainer(ThemeManager::shared(), view));
        window.resize(700, 1100);
        window.show();
        // Showing only queues the work; the events have to run before the picture is taken.
        QCoreApplication::processEvents();
        const QImage image = saveScreenshot(window, TOVAN_SCREENSHOT_DIR,
                                            "analytics-month-" + appearanceFileName(theme, dark));
        // The image is in device pixels: at a ratio of 2 the 700 by 1100 window gives 1400 by
        // 2200.
        EXPECT_EQ(image.size(), window.size() * image.devicePixelRatio());
        EXPECT_EQ(view->cardColumns(), 3);
        screenshotchecks::expectShowsWell(window, "analytics-month-" + appearanceFileName(theme, dark));
    });
}

TEST(AnalyticsScreenshots, TheWindowOnSmallScreens)
{
    AnalyticsFixture f;
    f.fillMonth();
    forEachSmallScreen([&](const SmallScreen& screen) {
        AnalyticsWindowController controller({
            .manager = f.manager.get(),
            .settings = &f.defaults,
            .registerOpen = [](QWidget*) {},
            .retire = [](QWidget*) {},
            .present = [](QWidget* window) { window->show(); },
        });
        controller.show();
        // A failure here leaves the lambda, not the test, so the remaining screens still get their
        // turn.
        ASSERT_TRUE(controller.window());
        shootOnSmallScreen(*controller.window(), screen, TOVAN_SCREENSHOT_DIR, QStringLiteral("analytics-window"));
        controller.window()->close();
    });
}

TEST(AnalyticsScreenshots, FollowsEveryThemeLive)
{
    AnalyticsFixture f;
    f.fillMonth();
    expectRethemesLive(
        [&] {
            // The container takes the view, and the caller gets the container to own.
            auto window = std::make_unique<ThemedContainer>(ThemeManager::shared(), new AnalyticsView(*f.manager));
            window->resize(700, 900);
            window->show();
            return window;
        },
        TOVAN_SCREENSHOT_DIR, QStringLiteral("analytics"), [] { QCoreApplication::processEvents(); });
}
