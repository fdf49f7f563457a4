// The statistics window with a month of data, in the six themes, light and dark, written under
// screenshots/statistics for people to look at.
#include "AnalyticsFixture.h"

#include "Marbletab/Themes/ThemeManager.h"
#include "Marbletab/Views/Common/ThemedContainer.h"
#include "Marbletab/Views/Statistics/AnalyticsView.h"
#include "support/SaveScreenshot.h"
#include "support/ScopedAppearance.h"

#include <QCoreApplication>
#include <QVBoxLayout>

#include <gtest/gtest.h>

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
        QCoreApplication::processEvents();
        const QImage image = saveScreenshot(window, TOVAN_SCREENSHOT_DIR,
                                            "analytics-month-" + appearanceFileName(theme, dark));
        EXPECT_EQ(image.size(), window.size() * image.devicePixelRatio());
        EXPECT_EQ(view->cardColumns(), 3);
    });
}
