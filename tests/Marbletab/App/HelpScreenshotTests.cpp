// The help window as the application opens it, in every theme, light and dark, reading a topic
// and while searching: <build>/screenshots/help/.
#include "Lanternpage/ViewModel/HelpViewModel.h"
#include "Lanternpage/Window/HelpWindowController.h"
#include "Marbletab/App/TovanHelp.h"
#include "support/SaveScreenshot.h"
#include "support/ScopedAppearance.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace lanternpage;

namespace {

void save(QWidget& window, const QString& name)
{
    QTest::qWait(20);
    EXPECT_EQ(saveScreenshot(window, QStringLiteral(TOVAN_SCREENSHOT_DIR), name).size(), QSize(820, 560));
}

} // namespace

TEST(HelpScreenshots, EveryThemeLightAndDarkReadingAndSearching)
{
    forEachAppearance([&](const Theme& theme, bool dark) {
        const QString suffix = appearanceFileName(theme, dark);
        TovanHelp::show(QStringLiteral("accessibility"));
        QWidget* window = HelpWindowController::shared().window();
        ASSERT_TRUE(window);
        save(*window, "help-" + suffix);

        HelpWindowController::shared().viewModel()->setSearchText("accessibility switch");
        save(*window, "help-search-" + suffix);
        window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    });
}
