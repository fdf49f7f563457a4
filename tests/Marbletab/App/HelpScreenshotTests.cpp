// The help window as the application opens it, in every theme, light and dark, and on small
// screens, reading a topic and while searching: <build>/screenshots/help/.
#include "Lanternpage/ViewModel/HelpViewModel.h"
#include "Lanternpage/Window/HelpWindowController.h"
#include "Marbletab/App/TovanHelp.h"
#include "support/SaveScreenshot.h"
#include "support/ScopedAppearance.h"
#include "support/ScreenshotChecks.h"
#include "support/SmallScreens.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace lanternpage;

namespace {

// The expected size is the window's own, so this suits only a screen with room for it; the
// small-screen test shoots through shootOnSmallScreen instead. The wait lets the window lay out
// and paint before it is grabbed.
void save(QWidget& window, const QString& name)
{
    QTest::qWait(20);
    EXPECT_EQ(saveScreenshot(window, QStringLiteral(TOVAN_SCREENSHOT_DIR), name).size(), QSize(820, 560));
    screenshotchecks::expectShowsWell(window, name);
}

} // namespace

TEST(HelpScreenshots, EveryThemeLightAndDarkReadingAndSearching)
{
    ScopedScreen roomy(QSize(1600, 1000), 1.0); // room for the window's own size
    forEachAppearance([&](const Theme& theme, bool dark) {
        const QString suffix = appearanceFileName(theme, dark);
        TovanHelp::show(QStringLiteral("accessibility"));
        QWidget* window = HelpWindowController::shared().window();
        // A failed ASSERT leaves only this lambda: the other appearances still get their pictures.
        ASSERT_TRUE(window);
        save(*window, "help-" + suffix);

        HelpWindowController::shared().viewModel()->setSearchText("accessibility switch");
        save(*window, "help-search-" + suffix);
        window->close();
        // A deferred deletion waits for a later turn of the event loop. Sending it now means that
        // the next appearance opens its own window instead of meeting the closed one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    });
}

TEST(HelpScreenshots, OnSmallScreens)
{
    forEachSmallScreen([&](const SmallScreen& screen) {
        TovanHelp::show(QStringLiteral("pasting"));
        QWidget* window = HelpWindowController::shared().window();
        ASSERT_TRUE(window);
        shootOnSmallScreen(*window, screen, QStringLiteral(TOVAN_SCREENSHOT_DIR), QStringLiteral("help"));
        // The same window serves both pictures: the search is set only after the reading page has
        // been shot.
        HelpWindowController::shared().viewModel()->setSearchText("paste");
        QTest::qWait(20);
        shootOnSmallScreen(*window, screen, QStringLiteral(TOVAN_SCREENSHOT_DIR), QStringLiteral("help-search"));
        window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    });
}
