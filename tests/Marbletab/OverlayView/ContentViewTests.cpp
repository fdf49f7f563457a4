// The overlay's root view against a real view model: the reset of every showing, the keyboard
// commands through the key decoding, the commit path to the overlay window, the chrome toggles and
// the height it asks for.
#include "Marbletab/OverlayController.h"
#include "Marbletab/Utilities/NotificationCenter.h"
#include "Marbletab/Utilities/NotificationNames.h"
#include "Marbletab/Views/ActionBarModel.h"
#include "Marbletab/Views/ContentView.h"
#include "Marbletab/Views/KeyboardNavigationModifier.h"
#include "Marbletab/Views/MoreMenuModel.h"
#include "Marbletab/Views/OverlayContentHeights.h"
#include "Marbletab/Views/OverlaySelection.h"
#include "Marbletab/Views/RowStateStore.h"
#include "ViewModelTestSupport.h"

#include <QLineEdit>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace Modifier = chordwell::Modifier;

namespace {

// The overlay window as the content sees it: records what it was asked.
struct RecordingOverlay : OverlayController {
    int closes = 0;
    std::vector<bool> pastes;
    // What each paste reports back; it stays a success unless a test sets something else first.
    AutoPasteService::Outcome outcome = AutoPasteService::Outcome::posted();
    void closeOverlay() override { ++closes; }
    // Calls the completion before returning, so whatever the view does with the outcome has
    // already happened when the test looks at the recorded values.
    void performOverlayPaste(bool shouldPaste, std::function<void(AutoPasteService::Outcome)> completion) override
    {
        pastes.push_back(shouldPaste);
        completion(outcome);
    }
};

// Joins the view model fixture with a ContentView whose outside effects end in counters and lists.
// A test adds its items, calls makeView() and then show(), as the view has to exist before it can
// hear the notification.
struct ContentFixture : ::testing::Test, ViewModelFixture {
    RecordingOverlay overlay;
    std::vector<ViewModelFixture::Feedback> toasts;
    // Returned for any key event while set, whatever the key code. A test must reset it before
    // pressing keys that should reach the normal decoding.
    std::optional<TovanShortcutAction> boundAction;
    int quits = 0;
    int appearanceApplications = 0;
    // Declared last and so destroyed first: the callbacks given to the view capture this fixture,
    // and the view holds on to the overlay above.
    std::unique_ptr<ContentView> view;

    ContentView& makeView()
    {
        ClipboardViewModel& vm = make();
        ContentView::Dependencies d;
        d.engineAction = [this](const chordwell::KeyEventValue&) { return boundAction; };
        // Passing no engine gives the default shortcut texts, so the labels don't depend on any
        // configured bindings.
        d.shortcutText = [](TovanShortcutAction action) { return ActionBarModel::shortcutText(nullptr, action); };
        d.presentFeedback = [this](const QString& message, bool failure) { toasts.push_back({message, failure}); };
        d.mountedVolumes = [this] { return mounted; };
        d.isCommandHeld = [] { return false; };
        d.openSettings = [] {};
        d.openHelp = [] {};
        d.showWelcome = d.checkForUpdates = d.showAnalytics = d.restart = [] {};
        d.quit = [this] { ++quits; };
        d.isPasteQueueActive = [] { return false; };
        d.applyAppearance = [this] { ++appearanceApplications; };
        // Link rows keep their card loading: no preview service, no network.
        d.rowServices.states.linkPreviews = nullptr;
        view = std::make_unique<ContentView>(overlay, &vm, *capture.settings, d);
        view->resize(420, 520);
        settle();
        return *view;
    }

    // Imitates the overlay window's announcement that it has appeared, which is what triggers the
    // view's reset. The reversed flag says that the list is drawn bottom-up; the frontmost app and
    // icon are sent as explicit nulls.
    void show(bool reversed = false)
    {
        NotificationCenter::shared().post(marbletabOverlayDidShow,
                                          {{NotificationKey::reversed, reversed},
                                           {NotificationKey::frontmostApp, NotificationCenter::null()},
                                           {NotificationKey::frontmostIcon, NotificationCenter::null()}});
        settle();
    }

    // One key press through the overlay's key decoding, with the search field's focus as it is.
    bool press(qint64 keyCode, chordwell::ModifierFlags flags = 0, const QString& text = {})
    {
        chordwell::KeyEventValue value;
        value.keyCode = keyCode;
        value.modifiers = flags;
        value.charactersIgnoringModifiers = text;
        // A shown search field has the keyboard, as it has after every showing.
        KeyboardNavigationModifier::Focus focus;
        // The typed text is set only while the search field shows, and it decides what Escape
        // does: with text Escape leaves the field, without text it closes the overlay.
        if (view->searchIsVisible())
            focus.typedText = view->searchField()->text();
        const bool consumed = view->keyboard().handleKeyEvent({value, text}, focus);
        settle();
        return consumed;
    }

    // Gives an empty text when nothing is selected, so a comparison fails cleanly instead of
    // dereferencing an empty item.
    QString selectedContent() const
    {
        const auto item = view->selectedItem();
        return item ? item->content() : QString();
    }
};

} // namespace

TEST_F(ContentFixture, EveryShowingStartsOnTheNewestItemOfTheWholeList)
{
    add(QStringLiteral("oldest"), ContentType::text, 30);
    add(QStringLiteral("https://example.org"), ContentType::url, 20);
    add(QStringLiteral("newest"), ContentType::text, 10);
    ContentView& content = makeView();
    // Attached before the first showing, because the count at the end has to include all three
    // calls of show().
    QSignalSpy rowRechecks(&content.listView()->rowStates(), &RowStateStore::overlayShown);
    show();
    EXPECT_EQ(selectedContent(), "newest");

    // Leave a search, a filter, a recent-use order and a selection behind.
    content.applySearchQuery(QStringLiteral("oldest"));
    content.selectFilter(OverlayFilter::text);
    content.toggleSortMode();
    settle();
    // Proves that the search and filter really took hold. Without this the checks after the next
    // showing would pass even if nothing were reset.
    ASSERT_EQ(contents(viewModel->filteredItems()), QStringList({"oldest"}));

    // Opened above its anchor the list is bottom-up: the newest item is the last row.
    show(true);
    EXPECT_TRUE(content.searchText().isEmpty());
    EXPECT_TRUE(content.searchField()->text().isEmpty());
    EXPECT_EQ(viewModel->activeFilter(), OverlayFilter::all);
    EXPECT_EQ(viewModel->sortMode(), SortMode::recency);
    EXPECT_EQ(contents(viewModel->filteredItems()), QStringList({"newest", "https://example.org", "oldest"}));
    // With three items drawn bottom-up the newest is row 2, though the view model's own order
    // still begins with it. The selected index follows the drawn rows.
    EXPECT_EQ(content.selection().selectedIndex, 2);
    EXPECT_EQ(selectedContent(), "newest");

    show(false);
    EXPECT_EQ(content.selection().selectedIndex, 0);
    EXPECT_EQ(selectedContent(), "newest");
    EXPECT_EQ(rowRechecks.count(), 3) << "every showing has the rows check their files again";
}

TEST_F(ContentFixture, AChangedAppearanceModeIsAppliedOnce)
{
    makeView();
    capture.settings->set(QStringLiteral("appearanceMode"), 2);
    // The total includes building the view, so makeView() must not apply an appearance on its own.
    EXPECT_EQ(appearanceApplications, 1);
    // Writing the same mode again, or another overlay setting, changes no appearance.
    capture.settings->set(QStringLiteral("appearanceMode"), 2);
    capture.settings->set(QStringLiteral("panelDensity"), QStringLiteral("compact"));
    EXPECT_EQ(appearanceApplications, 1);
    capture.settings->set(QStringLiteral("appearanceMode"), 0);
    EXPECT_EQ(appearanceApplications, 2);
}

TEST_F(ContentFixture, ArrowsShiftHomeEndAndSelectAllMoveTheSelection)
{
    // The third argument is an age, so the row added last is the newest: "row 4" lands at index 0
    // and "row 0" at index 4.
    for (int i = 0; i < 5; ++i)
        add(QStringLiteral("row %1").arg(i), ContentType::text, 50 - i);
    ContentView& content = makeView();
    show();
    using K = KeyboardNavigationModifier;
    EXPECT_TRUE(press(K::kUpArrow));
    EXPECT_EQ(content.selection().selectedIndex, 0) << "no wrap at the top";
    press(K::kDownArrow);
    // The plain Down moves to row 1, which becomes the anchor. Extending to row 2 selects rows 1
    // and 2, and Shift+Up shrinks the range to row 1 again.
    press(K::kDownArrow, Modifier::shift);
    EXPECT_EQ(content.selection().selectedIndex, 2);
    EXPECT_EQ(content.selection().multiSelection.size(), 2);
    press(K::kUpArrow, Modifier::shift);
    EXPECT_EQ(content.selection().multiSelection.size(), 1) << "back to the anchor row alone";
    // A jump without Shift ends the range: besides moving to row 4, the last of five, it must
    // clear both the multi-selection and its anchor.
    press(K::kEnd);
    EXPECT_EQ(content.selection().selectedIndex, 4);
    EXPECT_TRUE(content.selection().multiSelection.isEmpty());
    EXPECT_FALSE(content.selection().anchor);
    press(K::kDownArrow);
    EXPECT_EQ(content.selection().selectedIndex, 4) << "no wrap at the bottom";
    press(K::kHome);
    EXPECT_EQ(content.selection().selectedIndex, 0);

    // The same command selects all rows and, once they are all selected, clears them again.
    content.toggleSelectAll();
    EXPECT_EQ(content.selection().multiSelection.size(), 5);
    content.toggleSelectAll();
    EXPECT_TRUE(content.selection().multiSelection.isEmpty());
}

TEST_F(ContentFixture, ReturnCommitsTheSelectionThroughTheOverlayWindow)
{
    add(QStringLiteral("first"), ContentType::text, 30);
    add(QStringLiteral("second"), ContentType::text, 20);
    add(QStringLiteral("third"), ContentType::text, 10);
    ContentView& content = makeView();
    show();
    using K = KeyboardNavigationModifier;

    // The list runs third, second, first, so one step down from the newest item selects "second".
    press(K::kDownArrow);
    press(K::kReturn);
    EXPECT_EQ(overlay.pastes, std::vector<bool>({true}));
    EXPECT_EQ(capture.pasteboard.string(), "second");

    // Alt+Return only copies.
    press(K::kReturn, Modifier::option);
    // The commit still passes through the overlay window, but with false, so the text is written
    // and no paste is requested.
    EXPECT_EQ(overlay.pastes.back(), false);

    // Two rows: one batch, the merged text.
    press(K::kDownArrow, Modifier::shift);
    ASSERT_EQ(content.selection().multiSelection.size(), 2);
    press(K::kReturn);
    // Three commits so far give three entries: the two merged rows add one paste, not one each.
    EXPECT_EQ(overlay.pastes.size(), 3u);
    EXPECT_TRUE(capture.pasteboard.string()->contains("second"));
    EXPECT_TRUE(capture.pasteboard.string()->contains("first"));

    // A numbered row counts the view model's order, whichever way the list is drawn.
    show(true);
    // Row numbers start at one and follow the view model's newest-first order. Row 3 is therefore
    // "first", the oldest, although the reversed list draws it at the top.
    content.pasteRow(3);
    EXPECT_EQ(capture.pasteboard.string(), "first");
    content.pasteRow(4);
    EXPECT_EQ(overlay.pastes.size(), 4u) << "no fourth row";

    // Turned off, a commit only writes.
    capture.settings->set(QStringLiteral("autoPasteOnEnter"), false);
    press(K::kReturn);
    EXPECT_EQ(overlay.pastes.back(), false);
    // Checked once at the end for the whole run: none of the commits above may have reported a
    // failure.
    for (const Feedback& toast : toasts)
        EXPECT_FALSE(toast.isFailure) << toast.message.toStdString();
}

TEST_F(ContentFixture, AnItemThatCannotBeWrittenClosesTheOverlayAndSaysWhy)
{
    // A file item whose path doesn't exist can't be put on the pasteboard, which forces the
    // failing branch of the commit.
    add(QStringLiteral("/nowhere/gone.txt"), ContentType::file, 10);
    ContentView& content = makeView();
    show();
    content.handleOverlayEnter(0);
    // The failure is found before the overlay is asked to paste. The view closes the overlay
    // itself and gives the reason in a toast.
    EXPECT_TRUE(overlay.pastes.empty());
    EXPECT_EQ(overlay.closes, 1);
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_TRUE(toasts[0].isFailure);
    // Only the ending is compared, as the part before it describes the particular failure.
    EXPECT_TRUE(toasts[0].message.endsWith(". Restore the source or reconnect its drive, then retry"))
        << toasts[0].message.toStdString();

    // With keep-open on the overlay stays.
    capture.settings->set(QStringLiteral("keepOverlayOpen"), true);
    content.handleOverlayEnter(0);
    // The count stays at 1, so the second failed commit has not closed the overlay again.
    EXPECT_EQ(overlay.closes, 1);
}

TEST_F(ContentFixture, KeysTypeAheadEscapeAndShortcutsReachTheirCommands)
{
    add(QStringLiteral("alpha"), ContentType::text, 20);
    add(QStringLiteral("beta"), ContentType::text, 10);
    ContentView& content = makeView();
    // Set before the showing so that the overlay appears without its search field, which the
    // type-ahead below needs to start from.
    capture.settings->set(QStringLiteral("showOverlaySearch"), false);
    show();
    using K = KeyboardNavigationModifier;

    // The search field hidden: a letter reveals it and is appended to the query.
    EXPECT_TRUE(press(0, 0, QStringLiteral("a")));
    EXPECT_EQ(content.searchText(), "a");
    EXPECT_TRUE(content.searchIsVisible());

    // A bound shortcut runs its command.
    boundAction = TovanShortcutAction::toggleKeepOpen;
    // The key and modifiers are arbitrary here, since the stubbed engine answers with the bound
    // action for any event.
    press(40, Modifier::control | Modifier::option);
    EXPECT_TRUE(content.settings().keepOverlayOpen());
    boundAction.reset();

    // Escape in a field with text only leaves the field; then it closes, whatever keep-open says.
    press(K::kEscape);
    EXPECT_EQ(overlay.closes, 0);
    // press() treats a visible search field as focused, so the query is emptied to reach the
    // second stage of Escape. Keep-open is still on from the shortcut above, which shows that
    // Escape closes regardless.
    content.applySearchQuery(QString());
    press(K::kEscape);
    EXPECT_EQ(overlay.closes, 1);
}

TEST_F(ContentFixture, TogglingAllChromeHidesWhatShowsAndShowsWhatHides)
{
    makeView();
    show();
    struct Case {
        QVariant override;
        bool onlyToolbar;
        qint64 expected;
    };
    // Override 0 follows the single settings, 1 hides and 2 shows. Toggling goes to 1 whenever
    // something is visible, even if only the toolbar is left, and to 2 only from the hidden state.
    for (const Case& c : {Case{0, false, 1}, Case{1, false, 2}, Case{2, false, 1}, Case{0, true, 1}}) {
        capture.settings->set(QStringLiteral("chromeOverride"), c.override);
        for (const char* key : {"showOverlayTabs", "showOverlaySearch", "showOverlayFilterBar"})
            capture.settings->set(QString::fromLatin1(key), !c.onlyToolbar);
        view->toggleAllChrome();
        EXPECT_EQ(view->settings().chromeOverride(), c.expected) << c.override.toInt() << " " << c.onlyToolbar;
    }
    // Depends on the last case, which leaves the override at 1.
    EXPECT_FALSE(view->isToolbarVisible()) << "override 1 hides the footer";
}

TEST(OverlayContentHeights, WhatTheOverlayAsksOfItsWindow)
{
    using Fit = OverlayContentHeights::Fit;
    struct Case {
        OverlayContentHeights heights;
        bool toolbar;
        bool rows;
        std::optional<Fit> fit;
    };
    // With rows, 400 and 100 become 422 and 202 when the toolbar shows; without it 360 and 60
    // become 381 and 161. Without rows, the second figure follows the first but doesn't fall below
    // 120: 210 gives 211 and 211, while 60 gives 61 and 120. A natural height of 1 yields no fit
    // at all.
    const Case cases[] = {
        {{400, 100}, true, true, Fit{422, 202}},
        {{360, 60}, false, true, Fit{381, 161}},
        {{210, 60}, false, false, Fit{211, 211}},
        {{60, 40}, false, false, Fit{61, 120}},
        {{1, 0}, true, true, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.heights.fit(c.toolbar, c.rows), c.fit) << c.heights.natural;
}

TEST(ActionBarModel, TooltipsNameTheShortcutsOnlyWhileTheTogglesAreOff)
{
    const QString keepOpen = ActionBarModel::shortcutText(nullptr, TovanShortcutAction::toggleKeepOpen);
    EXPECT_EQ(keepOpen, "Super+Alt+K");
    // Buttons are looked up by position: 0 is keep-open, 2 sorting, 3 snippets and 4 privacy.
    // Reordering them in the model means updating these indexes.
    ActionBarModel::Inputs in;
    in.keepOpenShortcut = keepOpen;
    in.snippetsShortcut = ActionBarModel::shortcutText(nullptr, TovanShortcutAction::toggleSnippets);
    const ActionBarModel off = ActionBarModel::make(in);
    EXPECT_EQ(off.buttons[0].toolTip,
              "Keep Open — keep the overlay up through app-switches and pastes (Super+Alt+K)");
    EXPECT_EQ(off.buttons[3].toolTip, "Snippets (Super+Alt+S)");
    in.keepOverlayOpen = true;
    in.sortMode = SortMode::mru;
    in.isPrivacyMode = true;
    const ActionBarModel on = ActionBarModel::make(in);
    EXPECT_EQ(on.buttons[0].symbol, "pin.fill");
    EXPECT_EQ(on.buttons[0].tint, ActionBarModel::Tint::themeAccent);
    // A missing parenthesis stands for a missing shortcut, because the shortcut is the part in
    // brackets at the end of the tooltip.
    EXPECT_FALSE(on.buttons[0].toolTip.contains('('));
    EXPECT_EQ(on.buttons[2].tint, ActionBarModel::Tint::systemAccent);
    EXPECT_EQ(on.buttons[4].symbol, "eye.slash.fill");
    EXPECT_EQ(on.buttons[4].tint, ActionBarModel::Tint::themeDanger);
}

TEST(MoreMenuModel, EntriesFollowTheQueueAndTheQuitSetting)
{
    // Flattens the menu to one text per entry, with a dash for each separator, so that order and
    // grouping are compared in one go.
    const auto titles = [](const MoreMenuModel& model) {
        QStringList out;
        for (const MoreMenuModel::Entry& entry : model.entries)
            out << (entry.isSeparator ? QStringLiteral("—") : entry.title);
        return out;
    };
    MoreMenuModel::Inputs in;
    in.settingsShortcut = QStringLiteral("Ctrl+,");
    const MoreMenuModel plain = MoreMenuModel::make(in);
    EXPECT_EQ(titles(plain), QStringList({"Single-click to paste", "—", "Tovan Help…", "Settings…", "—",
                                          "Welcome to Tovan", "Check for Updates…", "Export", "Analytics", "—",
                                          "Clear History…", "—", "Restart", "Quit"}));
    EXPECT_EQ(plain.entries[3].shortcut, "Ctrl+,");
    // Entry 7 is "Export" in the list above. This index, like 3 for "Settings…", holds only
    // without a paste queue, which inserts entries before both.
    EXPECT_EQ(plain.entries[7].submenu.size(), 5u);
    EXPECT_EQ(plain.entries[7].submenu[2].format, ExportFormat::markdown);
    EXPECT_TRUE(plain.entries.back().enabled);
    EXPECT_EQ(plain.entries.back().toolTip, "Quit Tovan");

    in.isPasteQueueActive = true;
    in.allowQuit = false;
    const MoreMenuModel queued = MoreMenuModel::make(in);
    // An active queue adds its entry and a separator after the first separator, moving the later
    // entries down by two.
    EXPECT_EQ(titles(queued).mid(0, 5), QStringList({"Single-click to paste", "—", "Paste Queue…", "—", "Tovan Help…"}));
    // Quit stays in the menu when it is turned off; it is disabled and its tooltip says where the
    // setting is.
    EXPECT_FALSE(queued.entries.back().enabled);
    EXPECT_EQ(queued.entries.back().toolTip, "Quitting is turned off in Settings → General");
}

TEST_F(ContentFixture, TheMoreMenuQuitsThroughTheShellAndOnlyWhenAllowed)
{
    makeView();
    // The menu's entries run the same commands as their keys and buttons.
    const MoreMenuModel menu = view->moreMenu();
    // The first entry toggles single-click pasting, so running it must change the stored setting
    // just as the command itself would.
    view->perform(menu.entries.front());
    EXPECT_TRUE(view->settings().singleClickToPaste());
    view->perform(menu.entries.back());
    EXPECT_EQ(quits, 1);
    capture.settings->set(QStringLiteral("allowQuit"), false);
    // The menu is asked for again because the one fetched earlier is a separate value, built while
    // quitting was still allowed.
    EXPECT_FALSE(view->moreMenu().entries.back().enabled);
}
