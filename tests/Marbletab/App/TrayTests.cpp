// The tray icon's clicks, the hidden demo menu and the debug summon hook's registration.
#include "AppTestSupport.h"

#include <QCoreApplication>
#include <QMenu>
#include <QSystemTrayIcon>

#include <gtest/gtest.h>

using namespace apptest;

namespace {

// One menu entry reduced to plain values, so a whole menu can be compared with a single ==; the
// stream operator lets a failed comparison print readable rows instead of raw bytes.
struct MenuItem {
    QString title;
    bool enabled;
    bool checked;
    QString data;
    friend bool operator==(const MenuItem&, const MenuItem&) = default;
    friend std::ostream& operator<<(std::ostream& out, const MenuItem& item)
    {
        return out << item.title.toStdString() << (item.enabled ? " enabled" : " disabled")
                   << (item.checked ? " checked" : "") << " [" << item.data.toStdString() << "]";
    }
};

// Separators become a fixed "---" row and keep their place, so positions in the result count them:
// in the demo menu the first scenario is at 2, after the header and one separator.
std::vector<MenuItem> itemsOf(const QMenu& menu)
{
    std::vector<MenuItem> items;
    for (QAction* action : menu.actions()) {
        if (action->isSeparator())
            items.push_back({"---", false, false, {}});
        else
            items.push_back({action->iconText(), action->isEnabled(), action->isChecked(), action->data().toString()});
    }
    return items;
}

QAction* actionTitled(QMenu& menu, const QString& title)
{
    for (QAction* action : menu.actions()) {
        // Matched on iconText, which Qt derives from the text without mnemonic ampersands when
        // none is set, so callers can write the title as a user reads it. The first match wins;
        // null when no entry has that title.
        if (action->iconText() == title)
            return action;
    }
    return nullptr;
}

} // namespace

TEST(Tray, ClicksToggleTheOverlayUnlessTheyAskForTheDemoMenu)
{
    using Button = TrayClick::Button;
    struct Case {
        Button button;
        bool control;
        bool demoMenuSetting;
        bool opensMenu;
    };
    // The menu needs the setting on and either a right click or control held. So left with control
    // toggles the overlay while the setting is off (third row) and opens the menu once it is on
    // (last row).
    const Case cases[] = {
        {Button::left, false, false, false}, {Button::right, false, false, false}, {Button::left, true, false, false},
        {Button::left, false, true, false},  {Button::right, false, true, true},   {Button::left, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.button == Button::left ? "left" : "right") << " control " << c.control
                                        << " demo menu " << c.demoMenuSetting);
        // A new shell for each case, so the call count starts at zero and no setting carries over.
        Shell shell;
        shell.settings.set(QStringLiteral("demoModeMenu"), c.demoMenuSetting);
        auto delegate = shell.makeDelegate();
        delegate->handleTrayClick({c.button, c.control});
        // The two outcomes exclude each other: a click that opens the menu must leave the toggle
        // count at 0, and one that toggles must leave the menu null.
        EXPECT_EQ(delegate->demoMenu().menu() != nullptr, c.opensMenu);
        EXPECT_EQ(shell.calls.count("toggleOverlay"), c.opensMenu ? 0 : 1);
        if (delegate->demoMenu().menu())
            delegate->demoMenu().menu()->close();
    }
}

TEST(Tray, ActivationsReachTheClickPath)
{
    Shell shell;
    shell.settings.set(QStringLiteral("demoModeMenu"), true);
    auto delegate = shell.makeDelegate();
    delegate->applicationDidFinishLaunching();
    QSystemTrayIcon* tray = delegate->trayIcon();
    ASSERT_NE(tray, nullptr);
    // Drops whatever the launch recorded, so the exact comparisons below see the clicks alone.
    shell.calls.clear();

    Q_EMIT tray->activated(QSystemTrayIcon::Trigger);
    Q_EMIT tray->activated(QSystemTrayIcon::MiddleClick);
    // Two activations but one toggle: the middle click adds nothing.
    EXPECT_EQ(shell.calls, QStringList{"toggleOverlay"});
    Q_EMIT tray->activated(QSystemTrayIcon::Context);
    ASSERT_NE(delegate->demoMenu().menu(), nullptr);
    EXPECT_EQ(shell.calls, QStringList{"toggleOverlay"});
    delegate->demoMenu().menu()->close();
}

TEST(Tray, DemoMenuReflectsTheMomentItOpensAndCallsDemoMode)
{
    Shell shell;
    shell.settings.set(QStringLiteral("demoModeMenu"), true);
    auto delegate = shell.makeDelegate();

    // Changed after the delegate is made and before the click, so the check mark on "Dark" below
    // shows that the appearance is read when the menu opens.
    shell.appearance = AppearanceMode::dark;
    delegate->handleTrayClick({TrayClick::Button::right, false});
    // A QPointer turns null once the menu is destroyed, which the later checks rely on.
    QPointer<QMenu> menu = delegate->demoMenu().menu();
    ASSERT_NE(menu, nullptr);
    const std::vector<MenuItem> off{
        {"Demo Mode", false, false, {}},
        {"---", false, false, {}},
        {"Showcase", true, false, "showcase"},
        {"Minimal", true, false, "minimal"},
        {"Heavy History", true, false, "heavyHistory"},
        {"Light & Dark", true, false, "lightAndDark"},
        {"---", false, false, {}},
        {"Disable Demo Mode", false, false, {}},
        {"---", false, false, {}},
        {"Capture Appearance", false, false, {}},
        {"System", true, false, "system"},
        {"Light", true, false, "light"},
        {"Dark", true, true, "dark"},
    };
    EXPECT_EQ(itemsOf(*menu), off);
    for (QAction* action : menu->actions())
        EXPECT_TRUE(action->shortcut().isEmpty());

    actionTitled(*menu, "Heavy History")->trigger();
    EXPECT_EQ(shell.enabledScenarios, std::vector<DemoScenario>{DemoScenario::heavyHistory});
    actionTitled(*menu, "Light")->trigger();
    EXPECT_EQ(shell.appearance, AppearanceMode::light);

    // Rebuilt at the next opening; the previous one goes away.
    shell.demoActive = true;
    delegate->handleTrayClick({TrayClick::Button::right, false});
    // A deletion posted with deleteLater waits for an event loop, so it is delivered by hand
    // before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(menu.isNull());
    menu = delegate->demoMenu().menu();
    const auto items = itemsOf(*menu);
    // Positions count the separators: 2 to 5 are the scenarios, 7 is "Disable Demo Mode" and 11 is
    // "Light", chosen above.
    for (int i : {2, 3, 4, 5})
        EXPECT_FALSE(items[i].enabled) << items[i];
    EXPECT_TRUE(items[7].enabled);
    EXPECT_TRUE(items[11].checked);
    actionTitled(*menu, "Disable Demo Mode")->trigger();
    // The list holds this one call, so neither opening of the menu toggled the overlay.
    EXPECT_EQ(shell.calls, QStringList{"disableDemo"});

    // Values that are no scenario or appearance are ignored.
    delegate->demoMenu().selectScenario(QStringLiteral("Showcase"));
    delegate->demoMenu().selectCaptureAppearance(QStringLiteral("sepia"));
    // Still only the heavy history from before: "Showcase" is an entry's title, while the value it
    // carries is "showcase".
    EXPECT_EQ(shell.enabledScenarios.size(), 1u);
    EXPECT_EQ(shell.appearance, AppearanceMode::light);
    delegate->demoMenu().selectCaptureAppearance(QStringLiteral("system"));
    EXPECT_EQ(shell.appearance, AppearanceMode::system);

    // An open menu goes with the delegate: its entries call back into it.
    delegate.reset();
    // No posted events are delivered here, so the menu must already be gone when the delegate's
    // destruction returns.
    EXPECT_TRUE(menu.isNull());
}

TEST(Tray, DebugSummonHookExistsOnlyWhileItsSettingIsTrue)
{
    // Only a stored Boolean true turns it on: "yes" or 1 is a value of another type, so absent.
    const std::pair<QVariant, bool> cases[] = {
        {QVariant(), false}, {false, false}, {QStringLiteral("yes"), false}, {1, false}, {true, true}};
    for (const auto& [stored, on] : cases) {
        SCOPED_TRACE(stored.toString().toStdString());
        Shell shell;
        shell.settings.set(QStringLiteral("debugSummonHook"), stored);
        auto delegate = shell.makeDelegate();
        delegate->setupDebugSummonHook();
        EXPECT_EQ(delegate->hasDebugSummonHook(), on);
        // Counts registrations too, so a setting of another type must not even attempt one.
        EXPECT_EQ(shell.summonRegistrations, on ? 1 : 0);
        if (on) {
            shell.summon();
            EXPECT_EQ(shell.calls, QStringList{"toggleOverlay"});
        }
    }
}
