// One help window per process: built on the first request, brought forward by the next ones,
// started afresh after it was closed.
#include "Lanternpage/Integration/LanternpageCommands.h"
#include "Lanternpage/ViewModel/HelpViewModel.h"
#include "Lanternpage/Window/HelpWindowController.h"
#include "support/ScopedScreen.h"

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

using namespace lanternpage;

namespace {

HelpContent content(const QString& title = "Guide")
{
    return {{{"first", "First", "one", std::nullopt}, {"welcome", "Welcome", "two", std::nullopt}}, title, std::nullopt};
}

struct Controller {
    int activations = 0;
    HelpWindowController controller{[this] {
        HelpWindowController::Dependencies d = HelpWindowController::Dependencies::live();
        d.activate = [this](QWidget* window) {
            ++activations;
            window->show();
        };
        return d;
    }()};
};

} // namespace

TEST(HelpWindowController, OneWindowKeepsItsStateUntilItIsClosed)
{
    ScopedScreen roomy(QSize(1600, 1000), 1.0); // room for the window's own size
    Controller c;
    c.controller.present(content());
    QPointer<QWidget> window = c.controller.window();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->objectName(), "Lanternpage.HelpWindow");
    EXPECT_EQ(window->windowTitle(), "Guide");
    EXPECT_EQ(window->size(), QSize(820, 560));
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(c.controller.viewModel()->selection(), "first");

    // A second request: the same window and model, with what the user left, and its title.
    c.controller.viewModel()->setSearchText("tw");
    c.controller.present(content("Another Title"));
    EXPECT_EQ(c.controller.window(), window);
    EXPECT_EQ(c.activations, 2);
    EXPECT_EQ(c.controller.viewModel()->searchText(), "tw");
    EXPECT_EQ(window->windowTitle(), "Guide");

    // A topic request on the open window; an unknown one changes nothing.
    c.controller.present(content(), QStringLiteral("welcome"));
    EXPECT_EQ(c.controller.viewModel()->selection(), "welcome");
    c.controller.present(content(), QStringLiteral("Welcome"));
    EXPECT_EQ(c.controller.viewModel()->selection(), "welcome");

    // Closed: window and model go; the next request starts afresh on the requested topic.
    window->close();
    QTest::qWait(0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(window);
    EXPECT_FALSE(c.controller.viewModel());
    c.controller.present(content(), QStringLiteral("welcome"));
    ASSERT_TRUE(c.controller.viewModel());
    EXPECT_EQ(c.controller.viewModel()->selection(), "welcome");
    EXPECT_EQ(c.controller.viewModel()->searchText(), "");

    // Content without topics still opens.
    c.controller.window()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    c.controller.present(HelpContent{{}, "Empty", std::nullopt}, QStringLiteral("welcome"));
    EXPECT_FALSE(c.controller.viewModel()->selection());
}

TEST(LanternpageCommands, TheHelpItemIsTitledAfterTheApplicationOrTheContent)
{
    EXPECT_EQ(LanternpageCommands::title(content(), QStringLiteral("Tovan")), "Tovan Help");
    EXPECT_EQ(LanternpageCommands::title(content(), QString()), " Help");
    EXPECT_EQ(LanternpageCommands::title(content(), std::nullopt), "Guide");

    QMenu menu;
    LanternpageCommands::install(&menu, content(), QStringLiteral("Tovan"));
    LanternpageCommands::install(nullptr, content(), QStringLiteral("Tovan"));
    ASSERT_EQ(menu.actions().size(), 1);
    QAction* help = menu.actions().first();
    EXPECT_EQ(help->text(), "Tovan Help");
    EXPECT_EQ(help->shortcut(), QKeySequence("Ctrl+?"));
    EXPECT_EQ(help->shortcutContext(), Qt::ApplicationShortcut);
    help->trigger();
    ASSERT_TRUE(HelpWindowController::shared().window());
    EXPECT_EQ(HelpWindowController::shared().window()->windowTitle(), "Guide");
    HelpWindowController::shared().window()->close();
}
