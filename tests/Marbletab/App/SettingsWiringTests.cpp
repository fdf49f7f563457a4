// Every way into the settings window from the overlay as the app assembles it: the overlay's root
// view built with the shell's own entries (ContentViewWiring) over a real delegate, its footer
// button, its More menu, Ctrl+, through the delegate's shortcut engine, and the item menu's
// "Edit Presets…".
#include "AppTestSupport.h"
#include "ViewModelTestSupport.h"

#include "Marbletab/App/ContentViewWiring.h"
#include "Marbletab/App/SettingsWindowWiring.h"
#include "Marbletab/Models/FormatPreset.h"
#include "Marbletab/Views/Overlay/ActionBarView.h"
#include "Marbletab/Views/Overlay/ContentView.h"
#include "Marbletab/Views/Overlay/ItemContextMenu.h"
#include "Marbletab/Views/Overlay/KeyboardNavigationModifier.h"
#include "Marbletab/Views/Settings/AboutView.h"
#include "Marbletab/Views/Settings/SettingsRouter.h"
#include "Marbletab/Views/Settings/SettingsView.h"
#include "Marbletab/Views/Settings/SettingsWindow.h"

#include <QAction>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace apptest;

namespace {

// The view's own overlay window; the shell's overlay (the delegate's) records the close.
struct Overlay : OverlayController {};

// Builds the overlay's root view over a real delegate with the app's own wiring and follows each
// entry to the settings window. SettingsWays prepares the delegate with its local shortcuts, one
// clipboard item and one preset, then a ContentView with the dependencies from ContentViewWiring.
// The tests click, perform a menu entry, send a key event or trigger an item menu action, and then
// wait for the window that SettingsWindowWiring holds. That window is shared by the whole process,
// so the fixture closes it after each test and waits until it is gone.
MoreMenuModel::Entry settingsEntry()
{
    MoreMenuModel::Entry entry;
    entry.command = MoreMenuModel::Command::settings;
    return entry;
}

// Searches depth first: an action's own text is compared before its submenu is entered, and the
// first match in menu order wins. Returns null when nothing matches, so callers check before they
// use the result.
QAction* findAction(QMenu* menu, const QString& text)
{
    for (QAction* action : menu->actions()) {
        if (action->text() == text)
            return action;
        if (action->menu())
            if (QAction* found = findAction(action->menu(), text))
                return found;
    }
    return nullptr;
}

class SettingsWays : public ::testing::Test, protected ViewModelFixture {
protected:
    void SetUp() override
    {
        delegate = shell.makeDelegate();
        // Ctrl+, is answered by the delegate's shortcut engine, which this call sets up, so it
        // runs before the view is wired to the delegate.
        delegate->setupLocalShortcuts();
        item = add(QStringLiteral("A copied line of text to format"));
        capture.snippets->addPreset(std::make_shared<FormatPreset>(QUuid::createUuid(), QStringLiteral("Shout"),
                                                                   QList<TransformStep>{TransformStep::uppercase}, 0));
        ClipboardViewModel& vm = make();
        ContentView::Dependencies d = ContentViewWiring::dependencies(*delegate);
        // The one entry that differs from the app's own wiring: the rows get no linkPreviews here.
        d.rowServices.states.linkPreviews = nullptr;
        view = std::make_unique<ContentView>(overlay, &vm, *capture.settings, d);
        view->resize(420, 520);
        settle();
    }

    void TearDown() override
    {
        // window() turns null only some time after close(), so the wait below keeps the event loop
        // running. A window left over would be taken for a newly opened one in the next test.
        if (SettingsWindow* window = SettingsWindowWiring::window())
            window->close();
        EXPECT_TRUE(waitUntil([] { return SettingsWindowWiring::window() == nullptr; })) << "the settings window stayed";
    }

    // The window is made, shown and the overlay was asked to close first.
    void expectWindowOpened(const char* way)
    {
        SCOPED_TRACE(way);
        // The window may appear after the entry has returned, hence the wait. A failed ASSERT
        // leaves only this function, so the calling test goes on with the next entry.
        ASSERT_TRUE(waitUntil([] { return SettingsWindowWiring::window() && SettingsWindowWiring::window()->isVisible(); }));
        EXPECT_TRUE(shell.calls.contains(QStringLiteral("closeOverlay"))) << "the overlay closes first";
        // Waiting until the window is gone makes the next entry open one of its own; otherwise the
        // window of the entry before would pass the check. Clearing the calls does the same for
        // closeOverlay.
        SettingsWindowWiring::window()->close();
        ASSERT_TRUE(waitUntil([] { return SettingsWindowWiring::window() == nullptr; }));
        shell.calls.clear();
    }

    // Members are destroyed in reverse order, so the view goes first, while the overlay, the
    // delegate and the shell it was built on still exist.
    Shell shell;
    std::unique_ptr<AppDelegate> delegate;
    Overlay overlay;
    ClipboardManager::ItemPtr item;
    std::unique_ptr<ContentView> view;
};

} // namespace

TEST_F(SettingsWays, TheFooterTheMoreMenuCtrlCommaAndEditPresetsOpenTheWindow)
{
    auto* actionBar = view->findChild<ActionBarView*>();
    ASSERT_NE(actionBar, nullptr);
    QToolButton* settings = actionBar->button(ActionBarModel::Control::settings);
    // click() does nothing on a disabled button, so this tells a disabled button from one that
    // leads nowhere.
    ASSERT_TRUE(settings->isEnabled());
    settings->click();
    expectWindowOpened("footer button");

    // Without found, a menu that has lost its settings entry would run through the loop and check
    // nothing.
    bool found = false;
    for (const MoreMenuModel::Entry& entry : view->moreMenu().entries) {
        if (entry.command == MoreMenuModel::Command::settings) {
            EXPECT_EQ(entry.title, QStringLiteral("Settings…"));
            EXPECT_EQ(entry.shortcut, QStringLiteral("Ctrl+,"));
            view->perform(entry);
            found = true;
        }
    }
    ASSERT_TRUE(found);
    expectWindowOpened("More menu");

    // The same combination that the More menu shows as "Ctrl+,", here as a raw key event with the
    // comma as its character.
    chordwell::KeyEventValue comma;
    comma.keyCode = 43;
    comma.modifiers = chordwell::Modifier::ctrl;
    comma.charactersIgnoringModifiers = QStringLiteral(",");
    EXPECT_TRUE(view->keyboard().handleKeyEvent({comma, QStringLiteral(",")}, {}));
    expectWindowOpened("Ctrl+,");

    // The presets live on the Privacy & Rules tab: the window opens there and shows their title.
    std::unique_ptr<ItemContextMenu> menu(view->itemContextMenu(item));
    QAction* editPresets = findAction(menu.get(), QStringLiteral("Edit Presets…"));
    ASSERT_NE(editPresets, nullptr);
    ASSERT_TRUE(editPresets->isEnabled());
    editPresets->trigger();
    ASSERT_TRUE(waitUntil([] { return SettingsWindowWiring::window() && SettingsWindowWiring::window()->isVisible(); }));
    EXPECT_EQ(SettingsRouter::shared().selectedTab(), SettingsTab::rulesPrivacy);
    // The control may not exist yet while the tab is being built, so a null title counts as not
    // ready and is asked for again.
    ASSERT_TRUE(waitUntil([] {
        QWidget* title = SettingsWindowWiring::window()->view()->anchoredControl(QStringLiteral("presets.section"));
        return title && title->isVisible();
    }));
    // The window is already open at this point; the call still checks that the overlay was asked
    // to close, then closes the window.
    expectWindowOpened("Edit Presets…");
}

TEST_F(SettingsWays, OpeningAgainBringsTheSameWindowBackAtItsTab)
{
    view->perform(settingsEntry());
    ASSERT_TRUE(waitUntil([] { return SettingsWindowWiring::window() && SettingsWindowWiring::window()->isVisible(); }));
    SettingsWindow* first = SettingsWindowWiring::window();
    // Moves the window to another tab and minimises it, so the second perform has to restore this
    // one: the pointer must be the same and the pane still the AboutView. A new window would have
    // another address.
    SettingsRouter::shared().setSelectedTab(SettingsTab::about);
    first->showMinimized();
    view->perform(settingsEntry());
    ASSERT_TRUE(waitUntil([&] { return !first->isMinimized(); }));
    EXPECT_EQ(SettingsWindowWiring::window(), first);
    EXPECT_EQ(first->view()->pane()->metaObject()->className(), QByteArray("AboutView"));
    // The About tab reaches the app's update check, help and welcome window.
    EXPECT_TRUE(waitUntil([&] { return first->view()->anchoredControl(QStringLiteral("about.checkForUpdates"))->isEnabled(); }));
    auto* about = qobject_cast<AboutView*>(first->view()->pane());
    ASSERT_NE(about, nullptr);
    EXPECT_TRUE(about->helpButton()->isEnabled());
    // Cleared so that the call found below can only come from the click on the welcome button.
    shell.calls.clear();
    about->welcomeButton()->click();
    EXPECT_TRUE(shell.calls.contains(QStringLiteral("showWelcomeWindow")));
}
