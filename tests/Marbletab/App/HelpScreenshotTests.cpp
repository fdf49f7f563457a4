// The help window as the application opens it, in every theme, light and dark, reading a topic
// and while searching: <build>/screenshots/help/.
#include "Lanternpage/ViewModel/HelpViewModel.h"
#include "Lanternpage/Window/HelpWindowController.h"
#include "Marbletab/App/TovanHelp.h"
#include "support/ScopedAppearance.h"

#include <QDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace lanternpage;

namespace {

void save(QWidget& window, const QString& name)
{
    QTest::qWait(20);
    QDir().mkpath(QStringLiteral(TOVAN_SCREENSHOT_DIR));
    const QString path = QStringLiteral(TOVAN_SCREENSHOT_DIR "/") + name + QStringLiteral(".png");
    const QImage image = window.grab().toImage();
    EXPECT_EQ(image.size(), QSize(820, 560));
    ASSERT_TRUE(image.save(path)) << path.toStdString();
}

} // namespace

TEST(HelpScreenshots, EveryThemeLightAndDarkReadingAndSearching)
{
    for (const Theme& theme : Theme::all()) {
        for (bool dark : {false, true}) {
            ScopedAppearance appearance(theme, dark);
            const QString suffix = theme.id + (dark ? "-dark" : "-light");
            TovanHelp::show(QStringLiteral("accessibility"));
            QWidget* window = HelpWindowController::shared().window();
            ASSERT_TRUE(window);
            save(*window, "help-" + suffix);

            HelpWindowController::shared().viewModel()->setSearchText("accessibility switch");
            save(*window, "help-search-" + suffix);
            window->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
}
