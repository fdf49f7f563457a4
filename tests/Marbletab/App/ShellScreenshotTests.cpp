// The shell's windows rendered offscreen in light and dark, and on small screens:
// <build>/screenshots/app/.
#include "AppTestSupport.h"

#include "Marbletab/App/UpdaterController.h"
#include "Marbletab/Views/Common/AccessibilityPrompt.h"
#include "Marbletab/Views/Common/QuitAlerts.h"
#include "Marbletab/Views/Overlay/DemoMenu.h"

#include "support/ScopedAppearance.h"
#include "support/ScreenshotChecks.h"
#include "support/SmallScreens.h"

#include <QDir>
#include <QMenu>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace apptest;

namespace {

// Renders the app's message boxes and the demo menu, saves them as PNG files and checks their
// texts and layout. saveScreenshot shows a widget, lets it settle, grabs it and passes it to the
// shared screenshot checks. The first test does this once in light and once in dark, with a suffix
// in the file name so that the pictures do not overwrite each other, while the small screen test
// leaves the work to shootOnSmallScreen. The last test takes no pictures and follows an
// UpdaterController from its creation to the closing of its message box.
void saveScreenshot(QWidget& widget, const QString& name)
{
    QDir().mkpath(QStringLiteral(TOVAN_SCREENSHOT_DIR));
    widget.show();
    widget.adjustSize();
    // Lets the pending layout and resize events run before the grab, which would otherwise show
    // the widget half laid out.
    spinEventLoop(20);
    const QString path = QStringLiteral(TOVAN_SCREENSHOT_DIR "/") + name + QStringLiteral(".png");
    ASSERT_TRUE(widget.grab().save(path)) << path.toStdString();
    screenshotchecks::expectShowsWell(widget, name);
    // A menu is a popup and not a framed window, so the frame check is left out for it.
    if (!qobject_cast<QMenu*>(&widget)) {
        const QStringList frame = screenshotchecks::windowFrameFaults(widget);
        EXPECT_TRUE(frame.isEmpty()) << name.toStdString() << ": " << frame.join(u'\n').toStdString();
    }
    widget.hide();
}

// The result is compared as a list, so the order of the buttons counts as well as their texts.
QStringList buttonTexts(const QMessageBox& box)
{
    QStringList texts;
    for (QAbstractButton* button : box.buttons())
        texts << button->text();
    return texts;
}

} // namespace

TEST(ShellScreenshots, AlertsPromptUpdateMessageAndDemoMenuInLightAndDark)
{
    for (bool dark : {false, true}) {
        // The app's own appearance, which the system theme's colours follow too.
        ScopedAppearance appearance(Theme::system(), dark);
        const QString suffix = dark ? "-dark" : "-light";

        auto saveFailure = QuitAlerts::makeSaveFailure();
        EXPECT_EQ(saveFailure->text(), QStringLiteral("Save changes before quitting"));
        EXPECT_EQ(buttonTexts(*saveFailure), (QStringList{"Retry", "Cancel Quit"}));
        // Enter presses the default button and Esc the escape button, so Enter tries the save
        // again and Esc gives up quitting.
        EXPECT_EQ(saveFailure->defaultButton()->text(), QStringLiteral("Retry"));
        EXPECT_EQ(saveFailure->escapeButton()->text(), QStringLiteral("Cancel Quit"));
        saveScreenshot(*saveFailure, "quit-save-failure" + suffix);

        auto quittingOff = QuitAlerts::makeQuittingTurnedOff();
        EXPECT_EQ(quittingOff->text(), QStringLiteral("Quitting is turned off"));
        EXPECT_EQ(buttonTexts(*quittingOff), QStringList{"OK"});
        saveScreenshot(*quittingOff, "quit-turned-off" + suffix);

        auto prompt = AccessibilityPrompt::make();
        EXPECT_EQ(buttonTexts(*prompt), (QStringList{"Enable", "Not Now"}));
        saveScreenshot(*prompt, "accessibility-prompt" + suffix);

        auto update = UpdaterController::makeMessage();
        EXPECT_TRUE(update->informativeText().contains(QStringLiteral("package manager")));
        saveScreenshot(*update, "check-for-updates" + suffix);

        for (bool demoActive : {false, true}) {
            // The callbacks do nothing because the menu is only drawn. Two states in two
            // appearances give four files; an active demo in dark, for example, is saved as
            // demo-menu-on-dark.
            std::unique_ptr<QMenu> menu(DemoMenu::build(demoActive, DemoCaptureAppearance::dark,
                                                        {[](const QString&) {}, [] {}, [](const QString&) {}}));
            saveScreenshot(*menu, QStringLiteral("demo-menu-%1%2").arg(demoActive ? "on" : "off", suffix));
        }
    }
}

TEST(ShellScreenshots, AlertsOnSmallScreens)
{
    forEachSmallScreen([&](const SmallScreen& screen) {
        const QString dir = QStringLiteral(TOVAN_SCREENSHOT_DIR);
        // Each shot gets a newly made box, so no size or position is carried over from one screen
        // to the next.
        shootOnSmallScreen(*QuitAlerts::makeSaveFailure(), screen, dir, QStringLiteral("quit-save-failure"));
        shootOnSmallScreen(*AccessibilityPrompt::make(), screen, dir, QStringLiteral("accessibility-prompt"));
        shootOnSmallScreen(*UpdaterController::makeMessage(), screen, dir, QStringLiteral("check-for-updates"));
    });
}

TEST(UpdaterController, CanCheckFromTheNextTurnAndTheCheckOnlyTellsWhereUpdatesComeFrom)
{
    UpdaterController updater;
    EXPECT_FALSE(updater.canCheckForUpdates());
    EXPECT_TRUE(waitUntil([&] { return updater.canCheckForUpdates(); }));

    updater.checkForUpdates();
    // A QPointer turns null when the box is destroyed, so the last wait can tell that closing the
    // box also deletes it. A raw pointer would be left dangling.
    QPointer<QMessageBox> message = updater.message();
    ASSERT_NE(message, nullptr);
    EXPECT_TRUE(message->isVisible());
    EXPECT_FALSE(message->isModal());
    // The box is not modal, so the user can ask again while it is open. The second call has to
    // keep the box that is already there.
    updater.checkForUpdates();
    EXPECT_EQ(updater.message(), message);  // one at a time
    message->close();
    EXPECT_TRUE(waitUntil([&] { return message.isNull(); }));
}
