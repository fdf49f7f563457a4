// The overlay's root view against a real view model: the reset of every showing, the keyboard
// commands through the key decoding, the commit path to the overlay window, the chrome toggles and
// the height it asks for.
#include "Chordwell/KeyCodes.h"
#include "Marbletab/Views/Overlay/ActionBarModel.h"
#include "Marbletab/Views/Overlay/ContentView.h"
#include "Marbletab/Views/Overlay/OverlayCommands.h"
#include "Marbletab/Views/Overlay/ItemContextMenu.h"
#include "Marbletab/Views/Overlay/KeyboardNavigationModifier.h"
#include "Marbletab/Views/Overlay/MoreMenuModel.h"
#include "Marbletab/Views/Overlay/OverlayContentHeights.h"
#include "Marbletab/Views/Overlay/OverlayDragRegion.h"
#include "Marbletab/Views/Overlay/OverlayListPresenter.h"
#include "Marbletab/Views/Overlay/OverlayRegions.h"
#include "Marbletab/Views/Overlay/OverlaySearch.h"
#include "Marbletab/Views/Overlay/OverlaySelection.h"
#include "Marbletab/Views/Overlay/TagCompleter.h"
#include "Marbletab/Views/Overlay/TagCompleterView.h"
#include "Marbletab/Views/Rows/ClipboardItemDelegate.h"
#include "Marbletab/Views/Rows/RowStateStore.h"
#include "Marbletab/Views/Sheets/AddTagSheet.h"
#include "Marbletab/Views/Sheets/ClearHistoryPicker.h"
#include "Marbletab/Views/Overlay/OverlayMenus.h"
#include "Marbletab/Views/Overlay/OverlaySheets.h"
#include "Marbletab/Views/Overlay/OverlayTagCompletion.h"
#include "Marbletab/Views/Overlay/PanelToastPill.h"
#include "ViewModelTestSupport.h"
#include "support/EventCounter.h"
#include "support/QuietOverlayWindow.h"
#include "support/FileWorkersGate.h"
#include "support/WaitUntil.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace Modifier = chordwell::Modifier;

namespace {

// The overlay window as the content sees it: records what it was asked.
struct RecordingOverlay : QuietOverlayWindow {
    int closes = 0;
    int drags = 0;
    int queuePanelShows = 0;
    int queueEngages = 0;
    // One entry per commit that reaches the window, in order: true asks for a paste, false for a
    // copy alone. Its size therefore counts the commits, and back() is the latest.
    std::vector<bool> pastes;
    // Handed to every completion. By default each paste reports that it was posted, so a failure
    // toast in a test comes from writing the item and not from the paste.
    AutoPasteService::Outcome outcome = AutoPasteService::Outcome::posted();
    void closeOverlay() override { ++closes; }
    void beginOverlayDrag(QWidget*, const QMouseEvent&) override { ++drags; }
    void showPasteQueueHUD() override { ++queuePanelShows; }
    void engagePasteQueueKeyboard() override { ++queueEngages; }
    // Runs the completion before returning, so whatever the content does with the outcome has
    // already started when the call comes back. Nothing is sent to another window.
    void performOverlayPaste(bool shouldPaste, std::function<void(AutoPasteService::Outcome)> completion) override
    {
        pastes.push_back(shouldPaste);
        completion(outcome);
    }
};

// Holds the view, the window it talks to and the state its dependencies read. The view is declared
// last on purpose: members are destroyed in reverse order, so it goes before the overlay and the
// fields its lambdas capture through this, and before the base class with the view model and the
// settings.
struct ContentFixture : ::testing::Test, ViewModelFixture {
    RecordingOverlay overlay;
    std::vector<ViewModelFixture::Feedback> toasts;
    // While set, this is the answer for every key event, whatever the key or modifiers. A test
    // that goes on to press ordinary keys resets it first.
    std::optional<TovanShortcutAction> boundAction;
    int quits = 0;
    int appearanceApplications = 0;
    bool queueActive = false;
    // The clock behind double clicks, in milliseconds. It moves only when a test adds to it, so
    // two taps with no change between them are 0 ms apart.
    qint64 nowMs = 1'000'000;
    std::unique_ptr<ContentView> view;

    // Builds the view on a fresh view model with dependencies that count or do nothing. The
    // lambdas capture this and read the fields when called, so boundAction, queueActive and nowMs
    // can be changed after the view exists.
    ContentView& makeView()
    {
        ClipboardViewModel& vm = make();
        ContentView::Dependencies d;
        d.engineAction = [this](const chordwell::KeyEventValue&) { return boundAction; };
        // The real shortcut lookup is kept, so a text that names a key can be compared with what
        // the same lookup gives the test.
        d.shortcut = ContentView::Dependencies::live().shortcut;
        d.presentFeedback = [this](const QString& message, bool failure) { toasts.push_back({message, failure}); };
        d.isCtrlHeld = [] { return false; };
        d.openSettings = d.openHelp = d.showWelcome = d.showAnalytics = d.restart = [] {};
        d.checkForUpdates = [](QWidget*) {};
        d.presentSnippets = d.presentSmartListManagement = [](QWidget*) -> QWidget* { return nullptr; };
        d.showGroupManagement = [](int, std::function<void(const QUuid&)>) {};
        d.quit = [this] { ++quits; };
        d.isPasteQueueActive = [this] { return queueActive; };
        d.applyAppearance = [this] { ++appearanceApplications; };
        // Link rows keep their card loading: no preview service, no network.
        d.rowServices.states.linkPreviews = nullptr;
        d.uptimeMs = [this] { return nowMs; };
        d.doubleClickInterval = [] { return 400; };
        d.isAltHeld = [] { return false; };
        view = std::make_unique<ContentView>(overlay, &vm, *capture.settings, d);
        view->resize(420, 520);
        settle();
        return *view;
    }

    // Plays a showing by emitting the overlay's signal directly. It does not make the widget
    // visible: tests that depend on visibility, focus or hiding call the widget's own show() as
    // well. With reversed set, the list is drawn bottom-up.
    void show(bool reversed = false)
    {
        Q_EMIT overlay.overlayDidShow(OverlayShowing{reversed, std::nullopt, std::nullopt});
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
        // With the search hidden, typedText keeps its default, and a letter then counts as
        // type-ahead. With the search shown it carries the field's text, which decides whether
        // Escape leaves the field or closes the overlay.
        if (view->search().isVisible())
            focus.typedText = view->searchField()->text();
        const bool consumed = view->keyboard().handleKeyEvent({value, text}, focus);
        settle();
        return consumed;
    }

    // Gives an empty string when no row is selected, so a comparison with an item's text fails
    // normally instead of dereferencing a null item.
    QString selectedContent() const
    {
        const auto item = view->listPresenter().selectedItem();
        return item ? item->content() : QString();
    }
};

} // namespace

TEST_F(ContentFixture, EveryShowingStartsOnTheNewestItemOfTheWholeList)
{
    // The last argument is an age, so a smaller number is a newer item: 30, 20 and 10 come out of
    // the view model as newest, the link, oldest.
    add(QStringLiteral("oldest"), ContentType::text, 30);
    add(QStringLiteral("https://example.org"), ContentType::url, 20);
    add(QStringLiteral("newest"), ContentType::text, 10);
    ContentView& content = makeView();
    // Attached before the first showing, so the count of 3 at the end covers all three calls of
    // show() in this test.
    QSignalSpy rowRechecks(&content.listView()->rowStates(), &RowStateStore::overlayShown);
    show();
    EXPECT_EQ(selectedContent(), "newest");

    // Leave a search, a filter, a recent-use order and a selection behind.
    content.search().apply(QStringLiteral("oldest"));
    content.regions().selectFilter(OverlayFilter::text);
    content.commands().toggleSortMode();
    settle();
    // Proves that the search and the filter really took hold. Without it, the checks after the
    // next showing would also pass on a list that had never been narrowed.
    ASSERT_EQ(contents(viewModel->filteredItems()), QStringList({"oldest"}));

    // Opened above its anchor the list is bottom-up: the newest item is the last row.
    show(true);
    EXPECT_TRUE(content.search().query().isEmpty());
    EXPECT_TRUE(content.searchField()->text().isEmpty());
    EXPECT_EQ(viewModel->activeFilter(), OverlayFilter::all);
    EXPECT_EQ(viewModel->sortMode(), SortMode::recency);
    EXPECT_EQ(contents(viewModel->filteredItems()), QStringList({"newest", "https://example.org", "oldest"}));
    // The view model's order stays newest first, as the line before shows, and only the drawing is
    // flipped. Of three rows the newest is therefore drawn at 3 - 1 = 2.
    EXPECT_EQ(content.listPresenter().selection().selectedIndex, 2);
    EXPECT_EQ(selectedContent(), "newest");

    show(false);
    EXPECT_EQ(content.listPresenter().selection().selectedIndex, 0);
    EXPECT_EQ(selectedContent(), "newest");
    EXPECT_EQ(rowRechecks.count(), 3) << "every showing has the rows check their files again";
}

TEST_F(ContentFixture, AShowingRebuildsTheListOnlyWhenItsRowsChanged)
{
    add(QStringLiteral("older"), ContentType::text, 20);
    add(QStringLiteral("newer"), ContentType::text, 10);
    ContentView& content = makeView();
    show();
    // Both spies start after the first showing, whose own building of the list must not be
    // counted.
    QSignalSpy rebuilt(content.listView()->model(), &QAbstractItemModel::modelReset);
    QSignalSpy refiltered(viewModel.get(), &ClipboardViewModel::filteredItemsChanged);

    show();
    EXPECT_EQ(refiltered.count(), 0) << "reopened on the same History";
    EXPECT_EQ(rebuilt.count(), 0);
    EXPECT_EQ(selectedContent(), "newer");

    // A search and a type filter left behind are reset with one filter run and one rebuild.
    content.search().apply(QStringLiteral("older"));
    content.regions().selectFilter(OverlayFilter::text);
    settle();
    // The search and the filter have caused runs of their own by now. Dropping those leaves the
    // single run and rebuild of the coming showing to be counted.
    refiltered.clear();
    rebuilt.clear();
    show();
    EXPECT_EQ(refiltered.count(), 1);
    EXPECT_EQ(rebuilt.count(), 1);
    EXPECT_EQ(content.listView()->model()->rowCount(), 2);

    // Bottom-up, the same rows are shown in the other order.
    show(true);
    // The direction is no matter for the filter, so its count stays at 1. The rebuild count goes
    // from 1 to 2 because the flipped order resets the model.
    EXPECT_EQ(refiltered.count(), 1);
    EXPECT_EQ(rebuilt.count(), 2);
    EXPECT_EQ(content.listView()->model()->index(1, 0).data().toString(), "newer");
}

TEST_F(ContentFixture, CopiesWhileTheOverlayIsHiddenAreListedWhenItShowsAgain)
{
    add(QStringLiteral("older"), ContentType::text, 20);
    ContentView& content = makeView();
    // The widget itself has to be visible here, because the test turns on the difference between a
    // hidden and a visible content view.
    content.show();
    show();
    content.hide();
    QSignalSpy rebuilt(content.listView()->model(), &QAbstractItemModel::modelReset);
    QSignalSpy refiltered(viewModel.get(), &ClipboardViewModel::filteredItemsChanged);
    // Puts a text on the pasteboard, has the capture pick it up at once and settles, so each call
    // leaves one finished copy in the history.
    const auto copy = [this](const QString& text) {
        capture.pasteboard.copyText(text);
        capture.poll();
        settle();
    };

    copy(QStringLiteral("copied while hidden"));
    copy(QStringLiteral("copied again"));
    // The history takes the copies straight away, and only the filtered list waits. This check
    // keeps the two zero counts below from passing merely because nothing was captured.
    EXPECT_EQ(viewModel->items().front()->content(), "copied again");
    EXPECT_EQ(refiltered.count(), 0) << "nobody sees the list";
    EXPECT_EQ(rebuilt.count(), 0);

    QAbstractItemModel& model = *content.listView()->model();
    const auto rowTexts = [&] {
        QStringList texts;
        for (int row = 0; row < model.rowCount(); ++row)
            texts.append(model.index(row, 0).data().toString());
        return texts;
    };
    // These spies count signals, not rows: the two copies made while hidden arrive as one block
    // and so as a single insertion.
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    content.show();
    show();
    EXPECT_EQ(refiltered.count(), 1) << "the showing lists the copies with its own run";
    EXPECT_EQ(rebuilt.count(), 0) << "the copies come in as rows";
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_EQ(rowTexts(), QStringList({"copied again", "copied while hidden", "older"}));
    EXPECT_EQ(selectedContent(), "copied again");


    // Brought back without a showing's resets (kept open across a paste), it catches up alone.
    content.hide();
    copy(QStringLiteral("copied during the paste"));
    content.show();
    settle();
    // The count was not cleared: one run belongs to the showing above, the second to the catching
    // up when the widget became visible again.
    EXPECT_EQ(refiltered.count(), 2);
    EXPECT_EQ(content.listView()->model()->index(0, 0).data().toString(), "copied during the paste");

    // Bottom-up, a copy comes in as the bottom row, and an item deleted elsewhere (the history's
    // cleanup) loses its row.
    show(true);
    content.hide();
    // Flipping the order in the showing just above resets the model, so that rebuild is dropped
    // here. The next showing is bottom-up again and has no order to change, which is why it must
    // manage with row changes alone.
    rebuilt.clear();
    inserted.clear();
    copy(QStringLiteral("copied last"));
    // The items run newest first, so back() is "older". Drawn bottom-up it is the top row, and the
    // deletion and the new copy thus touch opposite ends of the list in the same update.
    capture.manager->deleteItems({viewModel->items().back()});
    settle();
    content.show();
    show(true);
    EXPECT_EQ(rebuilt.count(), 0);
    EXPECT_EQ(inserted.count(), 1);
    // This spy is not cleared anywhere, so the 1 also says that none of the earlier showings
    // removed a row.
    EXPECT_EQ(removed.count(), 1);
    EXPECT_EQ(rowTexts(), QStringList({"copied while hidden", "copied again", "copied during the paste", "copied last"}));
    EXPECT_EQ(selectedContent(), "copied last");
}

TEST_F(ContentFixture, AChangedAppearanceModeIsAppliedOnce)
{
    makeView();
    capture.settings->set(QStringLiteral("appearanceMode"), 2);
    // Nothing is settled between the write and the check: the change has to reach applyAppearance
    // before set() returns.
    EXPECT_EQ(appearanceApplications, 1);
    // Writing the same mode again, or another overlay setting, changes no appearance.
    capture.settings->set(QStringLiteral("appearanceMode"), 2);
    capture.settings->set(QStringLiteral("panelDensity"), QStringLiteral("compact"));
    EXPECT_EQ(appearanceApplications, 1);
    capture.settings->set(QStringLiteral("appearanceMode"), 0);
    EXPECT_EQ(appearanceApplications, 2);
}

TEST_F(ContentFixture, ChangedRowSettingsReachTheOpenListsRows)
{
    add(QStringLiteral("row"));
    ContentView& content = makeView();
    show();
    // Reads the delegate's environment afresh at each call, so the same lambda serves before and
    // after the settings change.
    const auto drawnWith = [&] { return content.listView()->rowDelegate().environment().appearance; };
    // Ties the defaults of the settings to those of RowAppearance. If one side changes alone, this
    // check fails before any setting has been written.
    EXPECT_EQ(drawnWith(), RowAppearance());
    capture.settings->set(QStringLiteral("panelDensity"), QStringLiteral("compact"));
    capture.settings->set(QStringLiteral("singleClickToPaste"), true);
    capture.settings->set(QStringLiteral("alwaysShowRowNumbers"), true);
    capture.settings->set(QStringLiteral("rowNumberBadgeStyle"), QStringLiteral("bareDigit"));
    settle();
    // The added parentheses are needed: the preprocessor would otherwise split the braced
    // initialiser at its commas and see too many macro arguments.
    EXPECT_EQ(drawnWith(), (RowAppearance{.density = PanelDensity::compact,
                                          .singleClickToPaste = true,
                                          .alwaysShowRowNumbers = true,
                                          .badgeStyle = RowNumberBadgeStyle::bareDigit}));
    EXPECT_TRUE(content.listView()->model()->index(0, 0).data(ClipboardItemDelegate::ShowRowNumberRole).toBool())
        << "numbers always shown, without Ctrl";
}

TEST_F(ContentFixture, ArrowsShiftHomeEndAndSelectAllMoveTheSelection)
{
    // The ages run 50, 49, 48, 47, 46, so "row 4" is the newest and sits at index 0, with "row 0"
    // at index 4.
    for (int i = 0; i < 5; ++i)
        add(QStringLiteral("row %1").arg(i), ContentType::text, 50 - i);
    ContentView& content = makeView();
    show();
    namespace Key = chordwell::Key;
    // The key counts as taken although the selection cannot move. The overlay keeps the arrow to
    // itself at the edge of the list instead of passing it on.
    EXPECT_TRUE(press(Key::upArrow));
    EXPECT_EQ(content.listPresenter().selection().selectedIndex, 0) << "no wrap at the top";
    press(Key::downArrow);
    // The plain arrow before it went to row 1, which becomes the anchor. Extending by one selects
    // rows 1 and 2, with the moving end at 2.
    press(Key::downArrow, Modifier::shift);
    EXPECT_EQ(content.listPresenter().selection().selectedIndex, 2);
    EXPECT_EQ(content.listPresenter().selection().multiSelection.size(), 2);
    press(Key::upArrow, Modifier::shift);
    EXPECT_EQ(content.listPresenter().selection().multiSelection.size(), 1) << "back to the anchor row alone";
    press(Key::end);
    EXPECT_EQ(content.listPresenter().selection().selectedIndex, 4);
    // A plain move drops both the multi-selection and its anchor, so a later Shift+arrow extends
    // from the new row and not from the old anchor.
    EXPECT_TRUE(content.listPresenter().selection().multiSelection.isEmpty());
    EXPECT_FALSE(content.listPresenter().selection().anchor);
    press(Key::downArrow);
    EXPECT_EQ(content.listPresenter().selection().selectedIndex, 4) << "no wrap at the bottom";
    press(Key::home);
    EXPECT_EQ(content.listPresenter().selection().selectedIndex, 0);

    // The first call takes all five rows. The second finds them all selected and clears the
    // multi-selection.
    content.listPresenter().toggleSelectAll();
    EXPECT_EQ(content.listPresenter().selection().multiSelection.size(), 5);
    content.listPresenter().toggleSelectAll();
    EXPECT_TRUE(content.listPresenter().selection().multiSelection.isEmpty());
}

TEST_F(ContentFixture, TheSelectionStaysOnItsItemAsCopiesArriveAndANewQueryStartsOnTheFirstRow)
{
    add(QStringLiteral("note one"), ContentType::text, 30);
    add(QStringLiteral("note two"), ContentType::text, 20);
    add(QStringLiteral("note three"), ContentType::text, 10);
    ContentView& content = makeView();
    content.show();
    OverlayListPresenter& rows = content.listPresenter();
    const auto copy = [this](const QString& text) {
        capture.pasteboard.copyText(text);
        capture.poll();
        settle();
    };
    // Finds the row by its text in the displayed order, so the same call works whichever way the
    // list is drawn. A text that is not listed leaves the selection alone, which the assertion
    // after each use would show.
    const auto select = [&](const QString& text) {
        const OverlaySelection::Rows shown = rows.displayRows();
        for (int i = 0; i < shown.count(); ++i)
            if (shown.at(i)->content() == text)
                rows.selectRow(i);
    };
    // The index the rows are drawn with, kept apart from the selection's own index. The two must
    // agree after every change, or the highlight would be painted on a different row than the one
    // the keys act on.
    const auto rowContextIndex = [&] { return content.listView()->listModel()->rowContext().selectedIndex; };

    // The second pass starts with the first one's copy in the list and its query still applied.
    // The showing at the top of the loop clears the query.
    for (const bool reversed : {false, true}) {
        const auto trace = ::testing::Message() << (reversed ? "bottom-up" : "top-down");
        show(reversed);
        select(QStringLiteral("note two"));
        const int before = rows.selection().selectedIndex;
        ASSERT_EQ(selectedContent(), "note two") << trace;

        // A copy lands at the newest end of the list: the selection stays on its item.
        copy(reversed ? QStringLiteral("note five") : QStringLiteral("note four"));
        EXPECT_EQ(selectedContent(), "note two") << trace;
        // Top-down the rows are three, two, one with "note two" at 1, and the copy enters at 0 and
        // pushes it to 2. Bottom-up they are one, two, three, four with "note two" at 1 again, and
        // the copy is added below, so the index stays.
        EXPECT_EQ(rows.selection().selectedIndex, reversed ? before : before + 1) << trace;
        EXPECT_EQ(rowContextIndex(), rows.selection().selectedIndex) << trace;

        // A query starts on its first row, not on the item selected before (a search is listed
        // top-down in sections).
        content.search().apply(QStringLiteral("note"));
        ASSERT_FALSE(rows.listReversed()) << trace;
        // All the items match "note", so "note two" is still listed. The selection leaves it
        // because the query changed, not because its row disappeared.
        EXPECT_EQ(rows.selection().selectedIndex, 0) << trace;
        EXPECT_NE(selectedContent(), "note two") << trace;
        EXPECT_EQ(rowContextIndex(), 0) << trace;
    }
}

TEST_F(ContentFixture, ARevealedSearchFieldOrFilterBarLastsUntilTheNextShowing)
{
    add(QStringLiteral("alpha"), ContentType::text, 10);
    ContentView& content = makeView();
    capture.settings->set(QStringLiteral("showOverlaySearch"), false);
    capture.settings->set(QStringLiteral("showOverlayFilterBar"), false);
    show();
    OverlaySearch& search = content.search();
    OverlayRegions& regions = content.regions();
    ASSERT_FALSE(search.isVisible());
    ASSERT_FALSE(regions.filterBarIsVisible());

    search.typeAhead(QStringLiteral("al"));
    regions.selectFilter(OverlayFilter::text);
    EXPECT_TRUE(search.isVisible());
    EXPECT_EQ(search.query(), "al");
    EXPECT_TRUE(regions.filterBarIsVisible());
    EXPECT_EQ(viewModel->activeFilter(), OverlayFilter::text);
    // The content view is not shown in this test, so isVisible() would be false whatever the
    // header does. isVisibleTo() asks whether the field would appear if its ancestor did.
    EXPECT_TRUE(content.searchField()->isVisibleTo(&content)) << "the header draws the revealed field";

    show();
    EXPECT_FALSE(search.isVisible());
    EXPECT_TRUE(search.query().isEmpty());
    EXPECT_FALSE(regions.filterBarIsVisible());
    EXPECT_EQ(viewModel->activeFilter(), OverlayFilter::all);

    // Shown by the settings, the field is hidden with the rest of the chrome: its query goes with it.
    capture.settings->set(QStringLiteral("showOverlaySearch"), true);
    search.apply(QStringLiteral("alp"));
    // Confirms that the query is active before the chrome is hidden. Otherwise the empty query
    // afterwards would prove nothing.
    ASSERT_EQ(contents(viewModel->filteredItems()), QStringList({"alpha"}));
    content.toggleAllChrome();
    EXPECT_FALSE(search.isVisible());
    EXPECT_TRUE(search.query().isEmpty());
    EXPECT_TRUE(content.searchField()->text().isEmpty());
}

TEST_F(ContentFixture, ReturnCommitsTheSelectionThroughTheOverlayWindow)
{
    add(QStringLiteral("first"), ContentType::text, 30);
    add(QStringLiteral("second"), ContentType::text, 20);
    add(QStringLiteral("third"), ContentType::text, 10);
    ContentView& content = makeView();
    show();
    namespace Key = chordwell::Key;

    press(Key::downArrow);
    press(Key::returnKey);
    // The list is third, second, first and the selection starts at 0, so one arrow down lands on
    // "second". True means that the window was asked to paste after the text had been written.
    EXPECT_EQ(overlay.pastes, std::vector<bool>({true}));
    EXPECT_EQ(capture.pasteboard.string(), "second");

    // Alt+Return only copies.
    press(Key::returnKey, Modifier::alt);
    EXPECT_EQ(overlay.pastes.back(), false);

    // Two rows: one batch, the merged text.
    press(Key::downArrow, Modifier::shift);
    ASSERT_EQ(content.listPresenter().selection().multiSelection.size(), 2);
    press(Key::returnKey);
    // Two rows still make one request: Return, Alt+Return and this batch add up to three.
    EXPECT_EQ(overlay.pastes.size(), 3u);
    EXPECT_TRUE(capture.pasteboard.string()->contains("second"));
    EXPECT_TRUE(capture.pasteboard.string()->contains("first"));

    // A numbered row counts the view model's order, whichever way the list is drawn.
    show(true);
    // Row numbers start at 1 and count from the newest item: 1 is "third", 2 is "second", 3 is
    // "first". Drawn bottom-up "first" is the top row, so a number taken from the screen would
    // have given "third".
    content.commands().pasteRow(3);
    EXPECT_EQ(capture.pasteboard.string(), "first");
    content.commands().pasteRow(4);
    EXPECT_EQ(overlay.pastes.size(), 4u) << "no fourth row";

    // Turned off, a commit only writes.
    capture.settings->set(QStringLiteral("autoPasteOnEnter"), false);
    // Return takes the same way as before and still reaches the window, but the request now
    // carries false.
    press(Key::returnKey);
    EXPECT_EQ(overlay.pastes.back(), false);
    for (const Feedback& toast : toasts)
        EXPECT_FALSE(toast.isFailure) << toast.message.toStdString();
}

TEST_F(ContentFixture, AnItemThatCannotBeWrittenClosesTheOverlayAndSaysWhy)
{
    add(QStringLiteral("/nowhere/gone.txt"), ContentType::file, 10);
    ContentView& content = makeView();
    show();
    // Commits row 0 directly, without a key press. The path does not exist, so the write fails and
    // the window must not be asked to paste.
    content.handleOverlayEnter(0);
    // A file is looked at on a worker: the refusal comes back a moment later.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !toasts.empty(); }, 30000));
    EXPECT_TRUE(overlay.pastes.empty());
    EXPECT_EQ(overlay.closes, 1);
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_TRUE(toasts[0].isFailure);
    EXPECT_TRUE(toasts[0].message.endsWith(". Restore the source or reconnect its drive, then retry"))
        << toasts[0].message.toStdString();

    // With keep-open on the overlay stays.
    capture.settings->set(QStringLiteral("keepOverlayOpen"), true);
    content.handleOverlayEnter(0);
    // Waits for the second toast, since the first is still in the list. Only after it is the
    // unchanged close count meaningful, because the refusal arrives later than the call.
    ASSERT_TRUE(QTest::qWaitFor([&] { return toasts.size() == 2; }, 30000));
    EXPECT_EQ(overlay.closes, 1);
}

TEST_F(ContentFixture, KeysTypeAheadEscapeAndShortcutsReachTheirCommands)
{
    add(QStringLiteral("alpha"), ContentType::text, 20);
    add(QStringLiteral("beta"), ContentType::text, 10);
    ContentView& content = makeView();
    capture.settings->set(QStringLiteral("showOverlaySearch"), false);
    show();
    namespace Key = chordwell::Key;

    // The search field hidden: a letter reveals it and is appended to the query.
    EXPECT_TRUE(press(0, 0, QStringLiteral("a")));
    EXPECT_EQ(content.search().query(), "a");
    EXPECT_TRUE(content.search().isVisible());

    // A bound shortcut runs its command.
    boundAction = TovanShortcutAction::toggleKeepOpen;
    // The key and modifiers do not choose the command here: the fixture's engineAction answers any
    // event with the bound action.
    press(40, Modifier::super | Modifier::alt);
    EXPECT_TRUE(content.settings().keepOverlayOpen());
    // Left bound, the action would also be the engine's answer to the Escape presses below, and
    // those have to be judged as plain keys.
    boundAction.reset();

    // Escape in a field with text only leaves the field; then it closes, whatever keep-open says.
    press(Key::escape);
    EXPECT_EQ(overlay.closes, 0);
    // Emptying the query makes the field's text empty as well, so the next Escape has nothing to
    // leave and closes the overlay. Keep-open was switched on above and is still on.
    content.search().apply(QString());
    press(Key::escape);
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
    // Each case holds the override to start from, whether the toolbar alone is switched on, and
    // the override after the toggle. Anything showing is hidden, giving 1; from 1, where all is
    // hidden, it goes to 2. The last case has tabs, search and filter bar off, and the toolbar
    // alone is enough to count as showing.
    for (const Case& c : {Case{0, false, 1}, Case{1, false, 2}, Case{2, false, 1}, Case{0, true, 1}}) {
        capture.settings->set(QStringLiteral("chromeOverride"), c.override);
        // The setting of each region is the opposite of onlyToolbar, so the first three cases have
        // all of them on and the last has them off.
        for (const char* key : {"showOverlayTabs", "showOverlaySearch", "showOverlayFilterBar"})
            capture.settings->set(QString::fromLatin1(key), !c.onlyToolbar);
        view->toggleAllChrome();
        EXPECT_EQ(view->settings().chromeOverride(), c.expected) << c.override.toInt() << " " << c.onlyToolbar;
    }
    // The last case ended on override 1, and that is the state read here.
    EXPECT_FALSE(view->regions().isToolbarVisible()) << "override 1 hides the footer";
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
    // In these cases the first result is the first height plus 1, plus 20 with rows, plus 1 with
    // the toolbar: 400 gives 422, 360 gives 381, 210 gives 211. With rows the second result adds
    // 100 more to the second height: 100 gives 202, 60 gives 161. Without rows it is the first
    // result but at least 120, so 211 stays and 61 becomes 120. The heights 1 and 0 ask for
    // nothing.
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
    // The first argument may be null, and the text of the shortcut still comes out.
    const QString keepOpen = ActionBarModel::shortcutText(nullptr, TovanShortcutAction::toggleKeepOpen);
    EXPECT_EQ(keepOpen, "Super+Alt+K");
    // Inputs that are not set keep their defaults, which leaves the toggles off. The first model
    // therefore shows each button at rest.
    ActionBarModel::Inputs in;
    in.keepOpenShortcut = keepOpen;
    in.snippetsShortcut = ActionBarModel::shortcutText(nullptr, TovanShortcutAction::toggleSnippets);
    const ActionBarModel off = ActionBarModel::make(in);
    EXPECT_EQ(off.buttons[0].toolTip,
              "Keep Open — keep the overlay up through app-switches and pastes (Super+Alt+K)");
    // Buttons are addressed by position: 0 is keep-open, 2 the sort order, 3 snippets, 4 privacy.
    // A change to the bar's order has to be followed here.
    EXPECT_EQ(off.buttons[3].toolTip, "Snippets (Super+Alt+S)");
    in.keepOverlayOpen = true;
    in.sortMode = SortMode::mru;
    in.isPrivacyMode = true;
    const ActionBarModel on = ActionBarModel::make(in);
    EXPECT_EQ(on.buttons[0].symbol, "pin.fill");
    EXPECT_EQ(on.buttons[0].tint, ActionBarModel::Tint::themeAccent);
    // The shortcut is the part in parentheses, so a tooltip without an opening one names no key. A
    // tooltip that used parentheses for something else would fail here.
    EXPECT_FALSE(on.buttons[0].toolTip.contains('('));
    EXPECT_EQ(on.buttons[2].tint, ActionBarModel::Tint::systemAccent);
    EXPECT_EQ(on.buttons[4].symbol, "eye.slash.fill");
    EXPECT_EQ(on.buttons[4].tint, ActionBarModel::Tint::themeDanger);
}

TEST(MoreMenuModel, EntriesFollowTheQueueAndTheQuitSetting)
{
    // Writes separators as dashes, so that titles, order and grouping are compared as one list.
    const auto titles = [](const MoreMenuModel& model) {
        QStringList out;
        for (const MoreMenuModel::Entry& entry : model.entries)
            out << (entry.isSeparator ? QStringLiteral("—") : entry.title);
        return out;
    };
    MoreMenuModel::Inputs in;
    // Bound: all but the paste queue's.
    in.shortcutText = [](TovanShortcutAction action) {
        return action == TovanShortcutAction::openPasteQueue
                   ? QString()
                   : chordwell::ShortcutActionTraits<TovanShortcutAction>::defaultShortcut(action).resolvedDisplayName();
    };
    in.helpShortcut = QStringLiteral("Ctrl+?");
    const MoreMenuModel plain = MoreMenuModel::make(in);
    EXPECT_EQ(titles(plain), QStringList({"Single-click to paste", "—", "Tovan Help", "Settings…", "—",
                                          "Welcome to Tovan", "Check for Updates…", "Export", "Analytics", "—",
                                          "Clear History…", "—", "Restart", "Quit"}));
    // Entries that do what a key does show the key, as the desktop's menus do.
    const auto shortcuts = [](const MoreMenuModel& model) {
        QStringList out;
        for (const MoreMenuModel::Entry& entry : model.entries)
            out << entry.shortcut;
        return out;
    };
    EXPECT_EQ(shortcuts(plain).mid(0, 4), QStringList({"Ctrl+Shift+P", "", "Ctrl+?", "Ctrl+,"}));
    // Joining the remaining shortcuts gives an empty string only if each of them is empty, so one
    // comparison covers the rest of the menu.
    EXPECT_EQ(shortcuts(plain).mid(4).join(QString()), QString()) << "the others have no key";
    // Index 7 is Export, counting the separators at 1 and 4. Its submenu has one entry per format,
    // with Markdown third.
    EXPECT_EQ(plain.entries[7].submenu.size(), 5u);
    EXPECT_EQ(plain.entries[7].submenu[2].format, ExportFormat::markdown);
    EXPECT_TRUE(plain.entries.back().enabled);
    EXPECT_EQ(plain.entries.back().toolTip, "Quit Tovan");

    // An active queue brings its entry and a separator of its own in at index 2, and Help moves
    // from 2 to 4.
    in.isPasteQueueActive = true;
    in.allowQuit = false;
    const MoreMenuModel queued = MoreMenuModel::make(in);
    EXPECT_EQ(titles(queued).mid(0, 5), QStringList({"Single-click to paste", "—", "Paste Queue…", "—", "Tovan Help"}));
    EXPECT_EQ(queued.entries[2].shortcut, QString()) << "an unbound shortcut shows nothing";
    // Quit stays the last entry when it is not allowed. It is disabled and explained by its
    // tooltip rather than left out.
    EXPECT_FALSE(queued.entries.back().enabled);
    EXPECT_EQ(queued.entries.back().toolTip, "Quitting is turned off in Settings → General");
}

TEST_F(ContentFixture, TheMoreMenuQuitsThroughTheShellAndOnlyWhenAllowed)
{
    makeView();
    // The menu's entries run the same commands as their keys and buttons.
    const MoreMenuModel menu = view->menus().moreMenu();
    view->menus().perform(menu.entries.front());
    EXPECT_TRUE(view->settings().singleClickToPaste());
    // Quit reaches the injected dependency, which only counts here, so the test process goes on.
    view->menus().perform(menu.entries.back());
    EXPECT_EQ(quits, 1);
    capture.settings->set(QStringLiteral("allowQuit"), false);
    EXPECT_FALSE(view->menus().moreMenu().entries.back().enabled);
}

TEST_F(ContentFixture, TheQueuesKeyBringsItsPanelOnlyWithSomethingQueued)
{
    add(QStringLiteral("alpha"));
    ContentView& content = makeView();
    content.show();
    show();
    boundAction = TovanShortcutAction::openPasteQueue;

    // Nothing queued: a short notice in the overlay says so and how to queue, without the check
    // mark of a done deed, and no empty panel comes up over the target.
    press(12, Modifier::ctrl | Modifier::alt);
    // Both counters only go up, so a sum of 0 means that neither call was made.
    EXPECT_EQ(overlay.queuePanelShows + overlay.queueEngages, 0);
    const QString addToQueue =
        ContentView::Dependencies::live().shortcut(TovanShortcutAction::addToQueue).resolvedDisplayName();
    EXPECT_EQ(content.panelToast(), QStringLiteral("The paste queue is empty: %1 adds the selected item").arg(addToQueue));
    const auto* pill = content.findChild<PanelToastPill*>();
    ASSERT_TRUE(pill);
    EXPECT_EQ(pill->mark(), PanelToastPill::Mark::none);
    EXPECT_EQ(overlay.closes, 0);

    // A queue open: its panel comes up and takes the keyboard.
    queueActive = true;
    press(12, Modifier::ctrl | Modifier::alt);
    EXPECT_EQ(overlay.queuePanelShows, 1);
    EXPECT_EQ(overlay.queueEngages, 1);
}

// Without a notification service an export's notice, which the desktop could not show either, is
// shown once in the overlay, and a refusal or a failure never with the check mark of a success.
TEST_F(ContentFixture, AnExportsNoticeShowsOnceAndOnlyASuccessWithTheCheckMark)
{
    add(QStringLiteral("alpha"));
    notificationsUndelivered = true;
    ContentView& content = makeView();
    content.show();
    show();
    // Looks for the entry by command and format, so titles and order may change without breaking
    // it. The failure after the loops is reached only when no entry matched, since a match returns
    // at once.
    const auto exportAsJSON = [&] {
        for (const MoreMenuModel::Entry& entry : content.menus().moreMenu().entries)
            for (const MoreMenuModel::Entry& format : entry.submenu)
                if (format.command == MoreMenuModel::Command::exportHistory && format.format == ExportFormat::json)
                    return content.menus().perform(format);
        ADD_FAILURE() << "no Export ▸ JSON in the More menu";
    };
    const struct {
        const char* what;
        bool demo;
        std::optional<QString> error;
        QString notice;
    } failures[] = {
        {"refused in demo mode", true, std::nullopt, ItemActions::exportRefusedInDemoModeMessage()},
        {"failed", false, QStringLiteral("No space left on device"), QStringLiteral("Export failed: No space left on device")},
    };
    for (const auto& c : failures) {
        SCOPED_TRACE(c.what);
        demoActive = c.demo;
        exportError = c.error;
        toasts.clear();
        exportAsJSON();
        settle();
        // The streamed part is evaluated only when the check fails, which is when there is a
        // toast, so the dereference does not meet an empty optional.
        EXPECT_FALSE(content.panelToast()) << content.panelToast()->toStdString();
        ASSERT_FALSE(toasts.empty());
        for (const ViewModelFixture::Feedback& toast : toasts) {
            EXPECT_EQ(toast.message, c.notice);
            EXPECT_TRUE(toast.isFailure);
        }
    }
    // Two exports were tried. The refusal in demo mode told the desktop nothing, and the one that
    // ran and failed accounts for the single notification.
    EXPECT_EQ(notifications.size(), 1) << "only the export that ran is told of on the desktop";

    // The error of the last case is still set and would make this export fail too. The old toasts
    // go as well, since the test ends by checking that success adds none.
    demoActive = false;
    exportError.reset();
    toasts.clear();
    exportAsJSON();
    settle();
    ASSERT_TRUE(content.panelToast());
    EXPECT_TRUE(content.panelToast()->startsWith(QStringLiteral("Exported to /run/exports/Tovan_Export_")));
    EXPECT_EQ(content.findChild<PanelToastPill*>()->mark(), PanelToastPill::Mark::done);
    // Success and failure take different ways: a success appears as the panel's own toast, while
    // failures go to presentFeedback and leave the panel toast empty.
    EXPECT_TRUE(toasts.empty());
}

TEST_F(ContentFixture, ClearHistoryFromTheOverlayForgetsTheClearedLinksPreviews)
{
    const ClipboardManager::ItemPtr cleared = add(QStringLiteral("https://cleared.example/"), ContentType::url, 20);
    const ClipboardManager::ItemPtr kept = add(QStringLiteral("https://kept.example/"), ContentType::url, 10);
    kept->setIsPinned(true); // pinned items survive Clear History
    for (const ClipboardManager::ItemPtr& link : {cleared, kept})
        capture.linkPreviews->fetchMetadata(link->content(), [](std::optional<LinkMetadata>) {});
    // Both links must be in the cache first, otherwise the missing one at the end would show
    // nothing about clearing.
    ASSERT_EQ(capture.linkPreviews->cache().size(), 2);
    makeView();
    view->show();
    show();

    const MoreMenuModel menu = view->menus().moreMenu();
    // Finds the entry by its command, whatever its title or place. The iterator points into menu,
    // which therefore has to outlive its use below.
    const auto entry = std::find_if(menu.entries.begin(), menu.entries.end(), [](const MoreMenuModel::Entry& e) {
        return e.command == MoreMenuModel::Command::clearHistory;
    });
    ASSERT_NE(entry, menu.entries.end());
    view->menus().perform(*entry);
    settle();
    auto* picker = view->window()->findChild<ClearHistoryPicker*>();
    ASSERT_NE(picker, nullptr) << "the overlay's own picker";
    // Delete is available once a bucket is chosen, and only links are ticked here. The second link
    // falls into the same bucket, so its survival is due to the pin.
    picker->bucketToggle(ClearHistoryPicker::Bucket::links)->setChecked(true);
    ASSERT_TRUE(picker->deleteButton()->isEnabled());
    picker->deleteButton()->click();
    settle();

    EXPECT_EQ(capture.manager->item(cleared->id()), nullptr);
    EXPECT_EQ(capture.linkPreviews->cache().keys(), QStringList{kept->content()});
    // A missing setting becomes an empty array. That alone would satisfy the first check below, so
    // the second one, for the kept link, shows that the cache really was written.
    const QByteArray stored = capture.settings->data(QStringLiteral("linkPreviewCache")).value_or(QByteArray());
    EXPECT_FALSE(stored.contains("cleared.example")) << "the cleared link's title stays out of the settings file";
    EXPECT_TRUE(stored.contains("kept.example"));
}

namespace {

// The action whose title starts with `title`, in the menu or its submenus.
QAction* findAction(QMenu* menu, const QString& title)
{
    // An entry with a submenu is searched but is not itself a match. The first hit in menu order
    // wins, and since only the beginning is compared, "Delete" would also find "Delete 2". Without
    // a hit the result is null, which callers that trigger at once do not check.
    for (QAction* action : menu->actions()) {
        if (action->menu()) {
            if (QAction* found = findAction(action->menu(), title))
                return found;
        } else if (action->text().startsWith(title)) {
            return action;
        }
    }
    return nullptr;
}

} // namespace

TEST(TagCompleter, ReadsTheTagsInUseOnlyForATagToken)
{
    const QStringList tags{QStringLiteral("alpha"), QStringLiteral("beta")};
    int reads = 0;
    // Counts each request for the tag list. The explicit return type hands out a reference to the
    // list above instead of a copy.
    const auto allTags = [&]() -> const QStringList& {
        ++reads;
        return tags;
    };
    // Three ways to need no tags: an empty query, a word without "#", and a tag token with false
    // as the second argument. Each must return before calling allTags.
    EXPECT_TRUE(TagCompleter::completions(QString(), true, allTags).isEmpty());
    EXPECT_TRUE(TagCompleter::completions(QStringLiteral("alpha"), true, allTags).isEmpty());
    EXPECT_TRUE(TagCompleter::completions(QStringLiteral("#al"), false, allTags).isEmpty());
    EXPECT_EQ(reads, 0) << "a showing without a tag token reads no tags, whatever the history did";
    EXPECT_EQ(TagCompleter::completions(QStringLiteral("#al"), true, allTags), QStringList{QStringLiteral("alpha")});
    EXPECT_EQ(reads, 1);
}

TEST_F(ContentFixture, TheTagCompleterFollowsTheQueryTheFocusAndItsKeys)
{
    const QStringList tags{"alpha", "alpine", "beta", "delta", "epsilon", "eta", "gamma", "iota", "kalpa", "zeta"};
    // Each item carries exactly one tag, so the tags in use are the ten names above.
    for (qsizetype i = 0; i < tags.size(); ++i)
        add(QStringLiteral("item %1").arg(i), ContentType::text, int(i) + 1)->setTags({tags[i]});
    ContentView& content = makeView();
    content.show();
    show();
    // A window that is not active has no widget with real focus, and hasFocus() is then false.
    // focusWidget() still names the child that would receive it, so either answer will do.
    ASSERT_TRUE(content.searchField()->hasFocus() || content.window()->focusWidget() == content.searchField());

    struct Case {
        const char* query;
        QStringList expected;
    };
    // Only the token being typed at the end is completed. For "#al" the prefix matches are alpha
    // and alpine, and kalpa follows because it contains "al". A space after "#alpha" ends the
    // token, so nothing is offered until another "#" is typed.
    const Case cases[] = {
        // "#" alone offers the first eight tags.
        {"#", tags.mid(0, 8)},
        // Tags starting with the typed part come before those only containing it.
        {"invoice #al", {"alpha", "alpine", "kalpa"}},
        // A tag the query already names is left out.
        {"#alpha #al", {"alpine", "kalpa"}},
        {"#alpha ", {}},
        {"alpha", {}},
        {"#nothing", {}},
    };
    for (const Case& c : cases) {
        content.search().apply(QString::fromUtf8(c.query));
        EXPECT_EQ(content.search().tagCompletion().tagCompletions(), c.expected) << c.query;
        EXPECT_EQ(content.search().tagCompletion().completerView()->isVisibleTo(&content), !c.expected.isEmpty()) << c.query;
    }

    // The keys move the highlight round the list and accept the highlighted tag.
    namespace Key = chordwell::Key;
    content.search().apply(QStringLiteral("invoice #al"));
    EXPECT_TRUE(press(Key::upArrow));
    EXPECT_EQ(content.search().tagCompletion().tagCompleter().selection(), 2) << "up from the first row wraps to the last";
    press(Key::downArrow);
    EXPECT_EQ(content.search().tagCompletion().tagCompleter().selection(), 0);
    press(Key::downArrow);
    // The highlight went 0, 2, 0, 1, so Return takes "alpine". It replaces just the token "#al",
    // keeps "invoice " and appends a space, which ends the token and so closes the completer.
    press(Key::returnKey);
    EXPECT_EQ(content.search().query(), "invoice #alpine ");
    EXPECT_FALSE(content.search().tagCompletion().isTagCompleterOpen());
    EXPECT_TRUE(overlay.pastes.empty()) << "Return went to the completer, not the list";

    // Dismissed, it stays away until the query changes; then it opens on its first row.
    content.search().apply(QStringLiteral("#a"));
    // Moves the highlight off the first row, so that the 0 after reopening shows a real reset and
    // not a position left over.
    content.search().tagCompletion().hoverCompletion(1);
    // This Escape is used up by the completer, so the close count stays at 0 and the query remains
    // as typed.
    press(Key::escape);
    EXPECT_FALSE(content.search().tagCompletion().isTagCompleterOpen());
    EXPECT_FALSE(content.search().tagCompletion().completerView()->isVisibleTo(&content));
    EXPECT_EQ(overlay.closes, 0);
    content.search().apply(QStringLiteral("#al"));
    EXPECT_TRUE(content.search().tagCompletion().isTagCompleterOpen());
    EXPECT_EQ(content.search().tagCompletion().tagCompleter().selection(), 0);

    // The pointer: resting on the third row highlights it, a click accepts it.
    TagCompleterView* list = content.search().tagCompletion().completerView();
    // The query is still "#al", so the third row is kalpa.
    QTest::mouseMove(list, list->rowRect(2).center());
    EXPECT_EQ(content.search().tagCompletion().tagCompleter().selection(), 2);
    QTest::mouseClick(list, Qt::LeftButton, {}, list->rowRect(2).center());
    EXPECT_EQ(content.search().query(), "#kalpa ");
    EXPECT_TRUE(content.window()->focusWidget() == content.searchField()) << "the click left the field focused";

    // With the focus in the list there is nothing to complete.
    content.search().apply(QStringLiteral("#al"));
    content.searchField()->clearFocus();
    EXPECT_TRUE(content.search().tagCompletion().tagCompletions().isEmpty());
    EXPECT_FALSE(content.search().tagCompletion().completerView()->isVisibleTo(&content));
}

TEST_F(ContentFixture, TheAddTagSheetAddsATrimmedTagAndStaysOpenWhileBlank)
{
    add(QStringLiteral("untagged"), ContentType::text, 1);
    add(QStringLiteral("tagged"), ContentType::text, 2)->setTags({"JABber", "xyz", "abc"});
    ContentView& content = makeView();
    show();
    const auto item = viewModel->filteredItems().front();
    ASSERT_EQ(item->content(), "untagged");

    // Suggestions: everything for a blank field, otherwise what contains the text in any case.
    const QStringList all = viewModel->allTags();
    // Blank covers tabs as well as spaces. In the next line the text is trimmed to "ab" before the
    // search, which finds "abc" and, ignoring case, "JABber", but not "xyz".
    EXPECT_EQ(AddTagSheet::tagSuggestions(QStringLiteral(" \t"), all), all);
    EXPECT_EQ(AddTagSheet::tagSuggestions(QStringLiteral(" ab"), all), QStringList({"abc", "JABber"}));

    // The highlighted row's add-tag command opens the sheet for it.
    boundAction = TovanShortcutAction::addTag;
    press(17, Modifier::ctrl);
    boundAction.reset();
    AddTagSheet* sheet = content.sheets().addTagSheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->itemPendingTag(), item);
    EXPECT_TRUE(sheet->field()->text().isEmpty());
    EXPECT_EQ(sheet->suggestions(), all);

    // Spaces and tabs alone: Add is disabled and committing does nothing.
    sheet->field()->setText(QStringLiteral(" \t "));
    EXPECT_FALSE(sheet->addButton()->isEnabled());
    // Committing directly goes round the disabled button, so the sheet has to refuse a blank text
    // itself.
    sheet->commitAddTag();
    settle();
    // Comparing the pointer shows that it is the same sheet, not a new one opened in its place.
    // The settle before it gives a deferred close the chance to happen.
    ASSERT_EQ(content.sheets().addTagSheet(), sheet) << "a blank field keeps the sheet open";

    sheet->field()->setText(QStringLiteral("  Client Work\t"));
    EXPECT_TRUE(sheet->addButton()->isEnabled());
    sheet->addButton()->click();
    settle();
    EXPECT_FALSE(content.sheets().addTagSheet());
    // The ends are trimmed, the inner space becomes a hyphen and the case is kept: "  Client Work"
    // with its tab is stored as "Client-Work".
    EXPECT_EQ(item->tags(), QStringList({"Client-Work"}));

    // A hyphen alone normalises to nothing: nothing is stored, and the sheet closes.
    content.sheets().openAddTagSheet(item);
    // The sheet is fetched from the content again, because the earlier pointer belongs to the one
    // that has closed.
    content.sheets().addTagSheet()->field()->setText(QStringLiteral("-"));
    content.sheets().addTagSheet()->commitAddTag();
    settle();
    EXPECT_FALSE(content.sheets().addTagSheet());
    EXPECT_EQ(item->tags(), QStringList({"Client-Work"}));

    // Cancel changes nothing.
    content.sheets().openAddTagSheet(item);
    content.sheets().addTagSheet()->field()->setText(QStringLiteral("later"));
    content.sheets().addTagSheet()->cancelButton()->click();
    settle();
    EXPECT_FALSE(content.sheets().addTagSheet());
    EXPECT_EQ(item->tags(), QStringList({"Client-Work"}));

    // An item no longer in the store gets no sheet.
    content.sheets().openAddTagSheet(std::make_shared<ClipboardItem>(QUuid::createUuid(), QStringLiteral("detached"),
                                                            ContentType::text, now()));
    EXPECT_FALSE(content.sheets().addTagSheet());
}

TEST_F(ContentFixture, PlainClicksCopyQuietlyAndASecondClickWithinTheIntervalPastes)
{
    add(QStringLiteral("older"), ContentType::text, 20);
    add(QStringLiteral("newer"), ContentType::text, 10);
    ContentView& content = makeView();
    show();
    // A copy of the list taken once, newest first: row 0 is "newer", row 1 "older". The taps below
    // use it throughout.
    const auto rows = viewModel->filteredItems();
    // Calls the tap handler directly, so no mouse event or system timing is involved and only
    // nowMs separates the clicks.
    const auto click = [&](int row, Qt::KeyboardModifiers modifiers = {}) {
        content.handleRowTap(row, rows[size_t(row)], modifiers);
        settle();
    };

    click(1);
    EXPECT_EQ(content.listPresenter().selection().selectedIndex, 1);
    EXPECT_EQ(capture.pasteboard.string(), "older") << "a plain click copies";
    EXPECT_TRUE(overlay.pastes.empty());
    nowMs += 400;
    click(1);
    EXPECT_EQ(overlay.pastes, std::vector<bool>({true})) << "exactly the interval still counts";

    // A third quick click starts a new pair; so does a click after too long, or on another row.
    click(1);
    nowMs += 401;
    click(1);
    click(0);
    EXPECT_EQ(overlay.pastes.size(), 1u);
    EXPECT_EQ(capture.pasteboard.string(), "newer");

    // A Ctrl click forgets the plain click before it.
    click(1);
    click(1, Qt::ControlModifier);
    click(1);
    EXPECT_EQ(overlay.pastes.size(), 1u);
    for (const Feedback& toast : toasts)
        EXPECT_FALSE(toast.isFailure) << "quiet copies that work say nothing: " << toast.message.toStdString();

    // With single-click-to-paste one plain click pastes; modifier clicks only select.
    capture.settings->set(QStringLiteral("singleClickToPaste"), true);
    click(0, Qt::ShiftModifier);
    EXPECT_EQ(overlay.pastes.size(), 1u);
    click(0);
    EXPECT_EQ(overlay.pastes.size(), 2u);
}

TEST_F(ContentFixture, AQuietCopyThatFailsSaysWhyAndKeepsTheSelection)
{
    add(QStringLiteral("/nowhere/gone.txt"), ContentType::file, 10);
    add(QStringLiteral("present"), ContentType::text, 20);
    ContentView& content = makeView();
    show();
    content.handleRowTap(0, viewModel->filteredItems().front(), {});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !toasts.empty(); }, 30000));
    EXPECT_EQ(content.listPresenter().selection().selectedIndex, 0);
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_TRUE(toasts[0].isFailure);
    EXPECT_TRUE(toasts[0].message.endsWith(". Restore the source or reconnect its drive, then retry"));
    EXPECT_TRUE(overlay.pastes.empty());
    // Keep-open is not set here, yet the overlay stays: a failed quiet copy does not close it,
    // unlike a failed commit.
    EXPECT_EQ(overlay.closes, 0);
}

TEST_F(ContentFixture, EveryCopyOfAPictureWhoseFileIsAPipeIsRefusedWithoutHoldingTheOverlay)
{
    // Opening a FIFO for reading would wait for a writer that never comes.
    QTemporaryDir dir;
    const QString pipe = dir.filePath(QStringLiteral("pipe.png"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const ClipboardManager::ItemPtr picture = add(pipe, ContentType::image, 10);
    picture->setFileURL(pipe);
    ContentView& content = makeView();
    show();
    // A known text on the pasteboard before the attempts. Finding it unchanged after each one
    // shows that a refused copy neither replaced nor cleared it.
    capture.pasteboard.copyText(QStringLiteral("theirs"));

    struct Path {
        const char* name;
        std::function<void()> copy;
    };
    // Three entries into copying that must all end in the same refusal. Item 0 is the picture, the
    // only item in the list.
    const Path paths[] = {
        {"a click (quiet copy)", [&] { content.handleRowTap(0, picture, {}); }},
        {"the menu's Copy",
         [&] {
             const std::unique_ptr<ItemContextMenu> menu(content.itemContextMenu(picture));
             findAction(menu.get(), QStringLiteral("Copy"))->trigger();
         }},
        {"Return", [&] { content.handleOverlayEnter(0); }},
    };
    for (const Path& path : paths) {
        toasts.clear();
        {
            // The file workers held: the overlay goes on answering, and the file is not opened meanwhile.
            FileWorkersGate gate;
            path.copy();
            settle();
            EXPECT_TRUE(toasts.empty()) << path.name << ": the file was looked at on the main thread";
        }
        // The wait must come after the block: leaving it destroys the gate and lets the workers
        // run, and inside it the toast being waited for could not arrive.
        ASSERT_TRUE(testsupport::waitUntil([&] { return !toasts.empty(); })) << path.name;
        EXPECT_TRUE(toasts.back().isFailure) << path.name;
        EXPECT_TRUE(toasts.back().message.contains(
            QStringLiteral("Not a regular file (a device, a pipe or a folder) — can’t paste")))
            << path.name << ": " << toasts.back().message.toStdString();
        EXPECT_EQ(capture.pasteboard.string(), "theirs") << path.name;
    }
    EXPECT_TRUE(overlay.pastes.empty());
    // A refused copy is not a use of the item, so three attempts leave the count at 0.
    EXPECT_EQ(picture->useCount(), 0);
}

TEST_F(ContentFixture, TheRowContextMenuSelectsItsRowAndActsThroughTheOverlay)
{
    // All three have the same age, so the test does not rely on their order. It takes the rows
    // from the view model and compares with rows[2], not with a name.
    for (const char* text : {"one", "two", "three"})
        add(QString::fromLatin1(text), ContentType::text, 3);
    ContentView& content = makeView();
    show();
    const auto rows = viewModel->filteredItems();
    content.handleRowTap(0, rows[0], {});
    content.handleRowTap(1, rows[1], Qt::ControlModifier);
    settle();
    ASSERT_EQ(content.listPresenter().selection().multiSelection.size(), 2);

    // A right press inside the multi-selection keeps it; outside, its row becomes the selection.
    content.listPresenter().selectForContextMenu(1, rows[1]);
    EXPECT_EQ(content.listPresenter().selection().multiSelection.size(), 2);
    // The caller owns the menu it is given, hence the delete. The number in "Delete 2" is the size
    // of the multi-selection, which shows that the menu acts on both rows.
    ItemContextMenu* both = content.itemContextMenu(rows[1]);
    EXPECT_TRUE(findAction(both, QStringLiteral("Delete 2")));
    delete both;
    content.listPresenter().selectForContextMenu(2, rows[2]);
    EXPECT_TRUE(content.listPresenter().selection().multiSelection.isEmpty());
    EXPECT_EQ(content.listPresenter().selection().selectedIndex, 2);

    ItemContextMenu* menu = content.itemContextMenu(rows[2]);
    findAction(menu, QStringLiteral("Copy"))->trigger();
    EXPECT_EQ(capture.pasteboard.string(), rows[2]->content());
    EXPECT_EQ(content.panelToast(), "Copied to clipboard");
    findAction(menu, QStringLiteral("New Tag"))->trigger();
    ASSERT_TRUE(content.sheets().addTagSheet());
    EXPECT_EQ(content.sheets().addTagSheet()->itemPendingTag(), rows[2]);
    // Closes the sheet without adding a tag, so that Delete from the same menu meets the item
    // unchanged and no sheet is left open on it.
    content.sheets().addTagSheet()->reject();
    findAction(menu, QStringLiteral("Delete"))->trigger();
    settle();
    EXPECT_EQ(viewModel->filteredItems().size(), 2u);
    delete menu;
}

TEST_F(ContentFixture, TheDragStripMovesThePanelOnALeftPressOnly)
{
    ContentView& content = makeView();
    content.show();
    show();
    OverlayDragRegion* strip = content.dragRegion();
    // The strip is inset by 12 at each side, which takes 24 off the header's width.
    EXPECT_EQ(strip->geometry(), QRect(12, 4, content.header()->width() - 24, OverlayDragRegion::kHeight));

    // Presses the strip does not take reach the header underneath.
    testsupport::EventCounter headerPresses(content.header(), QEvent::MouseButtonPress);
    // The strip accepts the left press, so it starts one drag and the header sees nothing. The
    // middle and right presses are passed on to the parent, as Qt does with ignored mouse events,
    // and make the header's count 2.
    QTest::mouseClick(strip, Qt::LeftButton);
    EXPECT_EQ(overlay.drags, 1);
    EXPECT_EQ(headerPresses.count, 0);
    QTest::mouseClick(strip, Qt::MiddleButton);
    // The right press opens the header's menu, as it does anywhere on the header.
    QTest::mousePress(strip, Qt::RightButton);
    EXPECT_EQ(overlay.drags, 1);
    EXPECT_EQ(headerPresses.count, 2);
    // The menu may still be open after the press. It is closed here so that an active popup does
    // not take the input of later tests.
    if (QWidget* menu = QApplication::activePopupWidget())
        menu->close();
}
