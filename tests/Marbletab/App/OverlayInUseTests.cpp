// The overlay as tovan assembles it (the delegate's own makeOverlay: the overlay window, its panel
// and the root view wired by ContentViewWiring, over the live services and a store seeded before
// the launch), used the way a new user does in the first minutes: keys, clicks on rows and cards,
// the menus and what they offer.
#include "AssembledShell.h"
#include "Marbletab/App/UpdaterController.h"
#include "Marbletab/Models/ClipboardItem.h"
#include "Marbletab/OverlayWindow/OverlayPanel.h"
#include "Marbletab/OverlayWindow/OverlayWindowController.h"
#include "Marbletab/OverlayWindow/PreviewPanel.h"
#include "Marbletab/Services/PasteFeedbackPresenter.h"
#include "Marbletab/Services/PasteQueueManager.h"
#include "Marbletab/Views/Common/DestructiveMenu.h"
#include "Marbletab/Views/Common/ThemedContainer.h"
#include "Marbletab/Views/Overlay/ActionBarView.h"
#include "Marbletab/Views/Overlay/ContentView.h"
#include "Marbletab/Views/Overlay/CountDetailCard.h"
#include "Marbletab/Views/Overlay/CountIndicator.h"
#include "Marbletab/Views/Overlay/FloatingCard.h"
#include "Marbletab/Views/Overlay/FooterView.h"
#include "Marbletab/Views/Overlay/ItemContextMenu.h"
#include "Marbletab/Views/Overlay/OverlayListModel.h"
#include "Marbletab/Views/Overlay/OverlayListPresenter.h"
#include "Marbletab/Views/Overlay/OverlaySearch.h"
#include "Marbletab/Views/Overlay/PanelFloatingLayer.h"
#include "Marbletab/Views/Overlay/PanelPickerView.h"
#include "Marbletab/Views/Overlay/SurfaceSwitchView.h"
#include "Marbletab/Views/Rows/ClipboardItemDelegate.h"
#include "Marbletab/Views/Sheets/AddTagSheet.h"
#include "Marbletab/Views/Sheets/ClearHistoryPicker.h"
#include "Marbletab/Views/Sheets/EditItemSheet.h"
#include "Marbletab/Views/Sheets/SplitIntoQueuePopover.h"
#include "Marbletab/Views/Overlay/OverlayMenus.h"
#include "Marbletab/Views/Overlay/OverlaySheets.h"
#include "Platform/Pasteboard.h"
#include "Platform/UserDefaults.h"
#include "support/ScopedAppearance.h"
#include "support/ScreenshotChecks.h"
#include "support/SmallScreens.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QScrollBar>
#include <QStyleOptionMenuItem>
#include <QTest>
#include <QToolButton>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

// An upper limit, not a delay: qWaitFor returns as soon as the condition holds, so the full ten
// seconds pass only when a test is failing.
constexpr int kWaitMs = 10000;

// Events are processed while it waits, which is what lets windows, timers and queued calls make
// progress. The condition is tried repeatedly, so it has to be cheap and harmless to repeat.
bool waitFor(const std::function<bool()>& condition)
{
    return QTest::qWaitFor(condition, kWaitMs);
}

using namespace assembled;

// The history the launch finds, oldest first: 80 plain texts ("Item 00" … "Item 79"), a tagged
// text, a link to a local port where nothing answers, and a text of three lines.
AppDelegate& shell()
{
    // Built on the first call and handed to launch every time, though only the first launch writes
    // it. The 80 texts and three extras make the 83 items the tests count on; a seed added here
    // changes that number throughout.
    static const std::vector<Seed> history = [] {
        std::vector<Seed> seeds;
        // The two-digit padding matters to the searches: "Item 2" matches Item 20 to Item 29, ten
        // rows, where an unpadded "Item 2" would make it eleven.
        for (int i = 0; i < 80; ++i)
            seeds.push_back({QStringLiteral("Item %1").arg(i, 2, 10, QLatin1Char('0'))});
        seeds.push_back({QStringLiteral("Tagged note"), ContentType::text, {QStringLiteral("work")}});
        seeds.push_back({QStringLiteral("http://127.0.0.1:9/page"), ContentType::url});
        seeds.push_back({QStringLiteral("alpha\nbeta\ngamma")});
        return seeds;
    }();
    return launch(history);
}

// All tests of this fixture share one launched application, its store and its settings. Each test
// opens the overlay and closes it again, but other changes last into the next test, so a test that
// deletes an item, rebinds a key or hides the chrome undoes it before it ends.
class OverlayInUse : public ::testing::Test {
protected:
    using ItemPtr = ContentView::ItemPtr;

    void SetUp() override
    {
        // Set before the launch, so that it holds from the first opening. The tests open sheets,
        // messages and previews that take the focus from the panel, and go on using the panel
        // afterwards.
        platform::UserDefaults::standard().set(QStringLiteral("keepOverlayOpen"), true);
        shell();
        // A toggle opens the overlay only if it is closed, which TearDown makes sure of.
        overlay().toggleOverlay();
        ASSERT_TRUE(waitFor([] { return panel().isVisible() && panel().isActiveWindow(); }));
        // The full count also shows that the test before left neither a search nor a deletion
        // behind.
        ASSERT_TRUE(waitFor([] { return content().viewModel().filteredItems().size() == 83; }))
            << content().viewModel().filteredItems().size();
    }
    void TearDown() override
    {
        // Closes sheets and messages a test left open, on purpose or after a failed ASSERT. The
        // panel is skipped because it has its own way of closing below.
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window != &panel() && qobject_cast<QDialog*>(window))
                window->close();
        QTest::qWait(0);
        overlay().closeOverlay();
        // Waits until the panel is really hidden; otherwise the toggle in the next SetUp could
        // meet it still open.
        ASSERT_TRUE(waitFor([] { return !panel().isVisible(); }));
    }

    // A key as the X server delivers it, with its key code (the overlay reads keys by position),
    // to the window with the focus, which hands it to its focused control.
    static void send(QEvent::Type type, Qt::Key key, Qt::KeyboardModifiers modifiers)
    {
        // The ASSERT leaves only this function: without a focused window the key is reported as a
        // failure and not sent, and the test goes on.
        QWindow* window = QGuiApplication::focusWindow();
        ASSERT_TRUE(window);
        // The key code goes in as the native scan code. The event carries no text, so a letter
        // sent this way acts as a shortcut but types nothing into a field; type() is for that.
        QKeyEvent event(type, key, modifiers, x11KeyCode(key), 0, 0);
        QGuiApplication::sendEvent(window, &event);
    }
    // A full press and release with the same modifiers, then one turn of the event loop for work
    // the key queued. A test that needs a key held down uses send instead.
    static void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        send(QEvent::KeyPress, key, modifiers);
        send(QEvent::KeyRelease, key, modifiers);
        QTest::qWait(0);
    }
    // X11 key codes, which are the Linux input codes plus 8: Escape is 1 there and 9 here. Letters
    // stand for their place on a US keyboard. A key missing from the table fails the test, so add
    // its case before using it.
    static quint32 x11KeyCode(Qt::Key key)
    {
        switch (key) {
        case Qt::Key_Escape: return 9;
        case Qt::Key_Backspace: return 22;
        case Qt::Key_Tab: return 23;
        case Qt::Key_T: return 28;
        case Qt::Key_U: return 30;
        case Qt::Key_Return: return 36;
        case Qt::Key_Control: return 37;
        case Qt::Key_A: return 38;
        case Qt::Key_H: return 43;
        case Qt::Key_Z: return 52;
        case Qt::Key_Comma: return 59;
        case Qt::Key_Space: return 65;
        case Qt::Key_Up: return 111;
        case Qt::Key_Down: return 116;
        default: ADD_FAILURE() << "no key code for " << key; return 0;
        }
    }
    static void type(const QString& text)
    {
        // Unlike key(), these events carry their characters. They go to whatever has the focus at
        // this moment, so a test can show that typing reaches a card or a field without naming it.
        QTest::keyClicks(QApplication::focusWidget(), text);
        QTest::qWait(0);
    }

    // Both helpers dereference what they find, so they are for use after SetUp has launched the
    // application.
    static OverlayListView& list() { return *content().listView(); }
    static PanelFloatingLayer& layer() { return *panel().findChild<PanelFloatingLayer*>(); }

    // Where a part of a row is drawn, in the list's viewport.
    static QRect partRect(const ItemPtr& item, RowLayout::Part part)
    {
        // Gives a null rectangle when the item is not listed or its row lacks the part. Callers
        // use isValid() both ways: to wait until a chip is laid out, and to show that a row has no
        // such part.
        OverlayListModel& model = *list().listModel();
        for (int row = 0; row < model.rows(); ++row) {
            // Header rows take up row numbers too but stand for no item, so they are passed over
            // before the item is compared.
            if (model.isHeader(row) || model.itemAt(row) != item)
                continue;
            const QModelIndex index = model.index(row);
            QStyleOptionViewItem option;
            option.rect = list().visualRect(index);
            // The layout comes from the list's own row delegate. Its rectangles count from the
            // corner of the row, so they are moved by the row's place to give the viewport
            // coordinates mouseClick takes.
            const RowLayout layout = list().rowDelegate().layout(index, option);
            for (const RowLayout::Element& element : layout.elements)
                if (element.part == part)
                    return element.rect.translated(option.rect.topLeft()).toRect();
        }
        return {};
    }
    static ItemPtr itemWithContent(const QString& text)
    {
        // Only what the current search lets through is looked at: an item that is filtered out
        // gives null, so clear the search before asking for it.
        for (const ItemPtr& item : content().viewModel().filteredItems())
            if (item->content() == text)
                return item;
        return nullptr;
    }
};

} // namespace

TEST_F(OverlayInUse, OnlyEntriesWithoutTheirWindowAreOfferedDisabled)
{
    ContentView& view = content();
    // The footer's buttons: every one has its window now.
    const auto button = [&](const QString& name) -> QToolButton* {
        // Buttons are found by their accessible names, the text a screen reader gets, so this also
        // fails when a button loses its name.
        for (QToolButton* b : view.footer()->findChildren<QToolButton*>())
            if (b->accessibleName() == name)
                return b;
        return nullptr;
    };
    ASSERT_TRUE(button("Settings") && button("Snippets") && button("Keep overlay open"));
    EXPECT_TRUE(button("Settings")->isEnabled());
    EXPECT_TRUE(button("Snippets")->isEnabled());
    EXPECT_TRUE(button("Keep overlay open")->isEnabled());

    // The More menu: only what the shell can do is live.
    QStringList enabled, disabled;
    for (const MoreMenuModel::Entry& entry : view.menus().moreMenu().entries)
        if (!entry.isSeparator)
            (entry.enabled ? enabled : disabled) << entry.title;
    EXPECT_TRUE(disabled.isEmpty()) << disabled.join(u',').toStdString();
    for (const char* live : {"Tovan Help", "Settings…", "Welcome to Tovan", "Check for Updates…", "Analytics",
                             "Clear History…", "Restart", "Quit"})
        EXPECT_TRUE(enabled.contains(QString::fromUtf8(live))) << live;

    // The row menu's entries.
    ItemContextMenu* menu = view.itemContextMenu(itemWithContent("Item 79"));
    // The row menu is built but never shown; its actions can be read and triggered all the same.
    QStringList disabledActions;
    // A std::function, because the lambda calls itself for submenus. An entry that opens a submenu
    // is not judged itself, only what it holds. The text is cut at the tab that sets off the
    // shortcut, so "Copy\tCtrl+C" would be listed as "Copy".
    const std::function<void(QMenu*)> collect = [&](QMenu* m) {
        for (QAction* action : m->actions()) {
            if (action->menu())
                collect(action->menu());
            else if (!action->isSeparator() && !action->isEnabled())
                disabledActions << action->text().section(u'\t', 0, 0);
        }
    };
    collect(menu);
    // The menu was not opened, so no closing gets rid of it; the test deletes it once the names
    // are collected.
    delete menu;
    EXPECT_TRUE(disabledActions.isEmpty()) << disabledActions.join(u',').toStdString();

    // The group picker's footer rows.
    Q_EMIT panel().findChild<SurfaceSwitchView*>()->groupPickerRequested();
    QTest::qWait(0);
    // The picker is made of several PanelPickerView parts, and only the footer's rows are
    // collected. Text and state go into one string, so a single comparison checks the names, their
    // order and that both rows are live.
    QStringList footerRows;
    for (PanelPickerView* part : layer().modalCard()->findChildren<PanelPickerView*>())
        if (part->part() == PanelPickerView::Part::footer)
            for (PanelPickerRowButton* row : part->buttons())
                footerRows << row->text() + (row->isEnabled() ? " on" : " off");
    EXPECT_EQ(footerRows, (QStringList{"New Group… on", "Manage… on"}));
    // Closes the picker again, since an open card would keep the keyboard from the overlay.
    key(Qt::Key_Escape);
    EXPECT_FALSE(content().panelModalIsOpen());
}

TEST_F(OverlayInUse, MessagesAndSheetsOpenOverTheOverlayWithoutMaximising)
{
    for (const MoreMenuModel::Entry& entry : content().menus().moreMenu().entries)
        if (entry.command == MoreMenuModel::Command::checkForUpdates)
            content().menus().perform(entry);
    // The message belongs to the process-wide updater, not to the overlay's view, which is why its
    // parent is checked below.
    QMessageBox* message = UpdaterController::shared().message();
    ASSERT_TRUE(message && message->isVisible());
    EXPECT_EQ(message->parentWidget(), &panel()) << "a message of the overlay belongs to it";
    EXPECT_TRUE(message->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint)) << "and is not hidden under it";
    message->close();

    key(Qt::Key_T, Qt::ControlModifier);
    // This sheet is left open at the end: TearDown closes it with the other dialogs.
    AddTagSheet* sheet = content().sheets().addTagSheet();
    ASSERT_TRUE(sheet && sheet->isVisible());
    EXPECT_EQ(sheet->parentWidget(), &panel());
    const Qt::WindowFlags flags = sheet->windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
}

TEST_F(OverlayInUse, TheSplitCardTakesTheKeyboardAndGivesItBack)
{
    // Remembered before the card opens, to be compared with the focus after it has closed.
    QWidget* focused = QApplication::focusWidget();
    QLineEdit* search = content().searchField();
    ItemContextMenu* menu = content().itemContextMenu(itemWithContent("alpha\nbeta\ngamma"));
    // The entry is found by its exact text, ellipsis included. If it were renamed nothing would be
    // triggered, and the wait for the card below would fail.
    for (QAction* action : menu->actions())
        if (action->text() == "Split into Queue…")
            action->trigger();
    delete menu;
    ASSERT_TRUE(waitFor([] { return layer().modalCard()->isVisible(); }));
    auto* card = layer().modalCard()->findChild<SplitIntoQueuePopover*>();
    ASSERT_TRUE(card);
    ASSERT_TRUE(waitFor([&] { return QApplication::focusWidget() == card->delimiterPicker(); }))
        << "the delimiter has the keyboard";

    // Keys reach the card, not the search field behind the dim.
    type(QStringLiteral("x"));
    // The field and the query behind it are checked separately, as a key could reach one without
    // the other.
    EXPECT_EQ(search->text(), "");
    EXPECT_EQ(content().search().query(), "");
    key(Qt::Key_Tab);
    EXPECT_TRUE(card->isAncestorOf(QApplication::focusWidget())) << "Tab stays on the card";

    // Return splits.
    const qsizetype before = PasteQueueManager::shared().entries().size();
    key(Qt::Key_Return);
    // The text has three lines, and each becomes an entry: the queue grows by three, whatever it
    // held before.
    EXPECT_EQ(PasteQueueManager::shared().entries().size(), before + 3);
    EXPECT_FALSE(content().panelModalIsOpen());
    // (The queue's panel shows as well: the overlay window's own focus is what counts.)
    EXPECT_TRUE(waitFor([&] { return panel().focusWidget() == focused; })) << "what had the keyboard has it back";
    // The queue is shared by the whole process, so it is stopped here rather than left running for
    // the tests that follow.
    PasteQueueManager::shared().stop();
}

TEST_F(OverlayInUse, HidingTheSearchFieldClearsItAndGivesTheKeyboardToTheList)
{
    // Typed without a click first: the search field has the keyboard as soon as the overlay is
    // open.
    type(QStringLiteral("Item 4"));
    ASSERT_EQ(content().search().query(), "Item 4");
    key(Qt::Key_T, Qt::ControlModifier | Qt::AltModifier); // hides the chrome
    EXPECT_FALSE(content().search().isVisible());
    EXPECT_EQ(content().search().query(), "");
    // Checked without waiting: the full list has to be back by the time the key has been handled,
    // not after a later refresh.
    EXPECT_EQ(content().viewModel().filteredItems().size(), 83u);
    EXPECT_EQ(QApplication::focusWidget(), content().listView());
    // The key stored its choice in the settings, which last beyond this test; put back so that the
    // next one finds its search field.
    platform::UserDefaults::standard().set(QStringLiteral("chromeOverride"), 0);
}

TEST_F(OverlayInUse, AfterTheSearchIsClearedTheFirstRowIsSelectedInSightAndReturnTakesIt)
{
    type(QStringLiteral("Item 2"));
    ASSERT_EQ(content().viewModel().filteredItems().size(), 10u);
    // Two steps down move the selection off the top match. Newest come first, so that is Item 29,
    // and the check below makes sure the selection has left it; otherwise the test could not tell
    // a new selection from a kept one.
    key(Qt::Key_Down);
    key(Qt::Key_Down);
    ASSERT_TRUE(content().listPresenter().selectedItem());
    const QString picked = content().listPresenter().selectedItem()->content();
    EXPECT_TRUE(picked.startsWith(QStringLiteral("Item 2")) && picked != QStringLiteral("Item 29")) << picked.toStdString();

    // Cleared as a user does, with the field's clear button.
    QToolButton* clear = nullptr;
    for (QToolButton* b : content().header()->findChildren<QToolButton*>())
        if (b->accessibleName() == "Clear search")
            clear = b;
    ASSERT_TRUE(clear && clear->isVisible());
    QTest::mouseClick(clear, Qt::LeftButton);
    ASSERT_EQ(content().search().query(), "");
    ASSERT_EQ(content().viewModel().filteredItems().size(), 83u);
    // Read after the search is cleared, since the front of the filtered list was another item
    // until then.
    const ItemPtr first = content().viewModel().filteredItems().front();
    ASSERT_TRUE(content().listPresenter().selectedItem());
    // The row picked during the search must not stay selected. The presenter's item and the list's
    // row index are both checked, as the highlight and the item Return takes have to agree.
    EXPECT_EQ(content().listPresenter().selectedItem(), first) << "not " << content().listPresenter().selectedItem()->content().toStdString();
    EXPECT_EQ(list().listModel()->rowContext().selectedIndex, 0);
    // A row that is scrolled away has a rectangle outside the viewport, so an intersection means
    // that at least part of it can be seen.
    EXPECT_TRUE(waitFor([&] { return list().viewport()->rect().intersects(list().visualRect(list().listModel()->index(0))); }))
        << "the selected row is in sight";
    key(Qt::Key_Return);
    EXPECT_EQ(platform::Pasteboard::general().string(), first->content()) << "Return takes the highlighted row";
}

TEST_F(OverlayInUse, AClickOnATagChipTogglesTheTagAndAnOfflineLinkShowsItsAddressOnce)
{
    const ItemPtr tagged = itemWithContent("Tagged note");
    // The chip has a place only once its row is laid out and on screen, so the click waits for a
    // valid rectangle.
    ASSERT_TRUE(waitFor([&] { return partRect(tagged, RowLayout::Part::chip).isValid(); }));
    const QPoint chip = partRect(tagged, RowLayout::Part::chip).center();
    QTest::mouseClick(list().viewport(), Qt::LeftButton, {}, chip);
    EXPECT_EQ(content().search().query().trimmed(), "#work");
    ASSERT_TRUE(waitFor([&] { return content().viewModel().filteredItems().size() == 1; }));
    // The rectangle is asked for anew: with the filter on, the row is the only one left and has
    // moved.
    QTest::mouseClick(list().viewport(), Qt::LeftButton, {}, partRect(tagged, RowLayout::Part::chip).center());
    EXPECT_EQ(content().search().query().trimmed(), "") << "a second click takes the tag away";

    // The link's preview cannot be fetched: the row shows its address, and no strip repeats it.
    const ItemPtr link = itemWithContent("http://127.0.0.1:9/page");
    // Waits until the fetch has failed and the card has turned to its fallback. Before that the
    // missing strip would prove nothing, as the card could still be loading.
    ASSERT_TRUE(waitFor([&] {
        const auto state = list().rowStates().state(link->id());
        return state && state->linkCard && state->linkCard->face() == LinkPreviewView::Face::fallback;
    }));
    QTest::qWait(0);
    EXPECT_FALSE(partRect(link, RowLayout::Part::linkCard).isValid());
    EXPECT_FALSE(partRect(link, RowLayout::Part::cardText).isValid());
}

TEST_F(OverlayInUse, RestingOnTheCountShowsTheCountCard)
{
    CountIndicator* indicator = content().footer()->countIndicator();
    const QPointF inside(indicator->rect().center());
    // The three positions are those in the indicator, in the panel and on the screen. The event is
    // sent directly, so the result does not depend on where the real pointer rests.
    QEnterEvent enter(inside, indicator->mapTo(&panel(), inside), indicator->mapToGlobal(inside));
    QApplication::sendEvent(indicator, &enter);
    CountDetailCard* card = layer().countCard();
    EXPECT_TRUE(card->isVisible());
    EXPECT_FALSE(card->model().rows.empty());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(indicator, &leave);
    EXPECT_FALSE(card->isVisible());
}

TEST_F(OverlayInUse, WithoutANotificationServiceTheDeleteNoticeShowsInThePanelWithTheBoundUndoKey)
{
    // Deletes the selected row, keeps the notice, undoes with the given key and waits until all 83
    // items are back, so that the second round starts as the first did. The lambda returns a
    // value, where ASSERT cannot be used, hence the EXPECTs and value_or.
    const auto deleteAndUndo = [&](Qt::Key undoKey) -> QString {
        key(Qt::Key_Backspace, Qt::ControlModifier);
        EXPECT_TRUE(waitFor([] { return content().panelToast().has_value(); }));
        const QString notice = content().panelToast().value_or(QString());
        key(undoKey, Qt::ControlModifier);
        EXPECT_TRUE(waitFor([] { return content().viewModel().filteredItems().size() == 83; }));
        return notice;
    };
    EXPECT_EQ(deleteAndUndo(Qt::Key_Z), "Deleted — Ctrl+Z to undo");

    auto* store = shell().localShortcutStore();
    ASSERT_TRUE(store);
    // The binding changes while the overlay is open: the next notice has to name the new key, and
    // that key has to work.
    store->setShortcut(chordwell::CustomKeyboardShortcut::withUSDisplayName(32, chordwell::Modifier::ctrl),
                       TovanShortcutAction::undoDelete); // Ctrl+U
    EXPECT_EQ(deleteAndUndo(Qt::Key_U), "Deleted — Ctrl+U to undo");
    // The store is shared by all the tests, so the default binding is put back.
    store->setShortcut(chordwell::ShortcutActionTraits<TovanShortcutAction>::defaultShortcut(TovanShortcutAction::undoDelete),
                       TovanShortcutAction::undoDelete);
}

TEST_F(OverlayInUse, TheRowBadgesGoWithTheKeyboard)
{
    // Only the press is sent, so Ctrl counts as held while the sheet opens. key() would release it
    // at once and the badges would go for that reason.
    send(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
    ASSERT_TRUE(content().listPresenter().badgesArmed());
    key(Qt::Key_T, Qt::ControlModifier);
    ASSERT_TRUE(content().sheets().addTagSheet());
    // The sheet has the keyboard; the Ctrl release goes there.
    EXPECT_TRUE(waitFor([] { return !panel().isActiveWindow(); }));
    // The panel never sees the release, so losing the keyboard has to be enough to disarm the
    // badges.
    EXPECT_FALSE(content().listPresenter().badgesArmed());
    // Ends the held key, now in the window that has the focus.
    send(QEvent::KeyRelease, Qt::Key_Control, Qt::NoModifier);
}

TEST_F(OverlayInUse, BackFromAPreviewWithoutItsSessionReturnSaysWhyItOnlyCopied)
{
    key(Qt::Key_Space);
    ASSERT_TRUE(waitFor([] {
        // The windows are compared through their handles, because focusWindow gives a QWindow and
        // not a widget.
        return QGuiApplication::focusWindow() == overlay().preview().panel()->windowHandle();
    })) << "the preview has the keyboard";
    // The order matters: the overlay is closed before Escape leaves the preview, so the panel
    // comes back without the session it was opened with.
    overlay().closeOverlay(); // the session ends while the preview is up
    QTest::keyClick(overlay().preview().panel(), Qt::Key_Escape);
    ASSERT_TRUE(waitFor([] { return panel().isVisible() && panel().isActiveWindow(); }));

    // The presenter is shared and may still hold an earlier message; emptied so that only this
    // Return can fill the field.
    PasteFeedbackPresenter::shared().messageField()->clear();
    key(Qt::Key_Return);
    EXPECT_TRUE(waitFor([] {
        // Only the start is compared, as the rest of the sentence is of no interest here.
        return PasteFeedbackPresenter::shared().messageField()->text().startsWith(QStringLiteral("Copied — click into"));
    })) << PasteFeedbackPresenter::shared().messageField()->text().toStdString();
}

TEST_F(OverlayInUse, TheMoreMenuDrawsClearHistoryAndQuitAsDestructive)
{
    QToolButton* more = nullptr;
    for (QToolButton* b : content().footer()->findChildren<QToolButton*>())
        if (b->accessibleName() == "More actions")
            more = b;
    ASSERT_TRUE(more);
    more->click();
    auto* menu = qobject_cast<DestructiveMenu*>(QApplication::activePopupWidget());
    // The popup may come up a little later, so the cast is repeated until it succeeds. The single
    // equals sign is meant: it stores the menu for the lines below.
    ASSERT_TRUE(waitFor([&] { return (menu = qobject_cast<DestructiveMenu*>(QApplication::activePopupWidget())); }));
    QStringList destructive;
    for (QAction* action : menu->actions())
        if (DestructiveMenu::isDestructive(action))
            destructive << action->text();
    // Compared as a whole list, so a further entry marked destructive fails the test as much as a
    // missing one.
    EXPECT_EQ(destructive, (QStringList{"Clear History…", "Quit"}));
    menu->close();
}

TEST(DestructiveMenu, DrawsOnlyEnabledDestructiveActionsInTheDangerColour)
{
    // Makes the protected initStyleOption public, so the colour an entry would be drawn in can be
    // read without painting the menu.
    struct Probe : DestructiveMenu {
        using DestructiveMenu::initStyleOption;
    };
    Probe menu;
    QAction* plain = menu.addAction(QStringLiteral("Restart"));
    QAction* quit = menu.addAction(QStringLiteral("Quit"));
    DestructiveMenu::markDestructive(quit);
    const QColor danger = ThemedContainer::theme(nullptr).danger.resolved();
    const auto textColour = [&](QAction* action) {
        QStyleOptionMenuItem option;
        menu.initStyleOption(&option, action);
        return option.palette.color(QPalette::Text);
    };
    EXPECT_EQ(textColour(quit), danger);
    EXPECT_NE(textColour(plain), danger);
    // The same action is used again with its mark still set, so the enabled state alone makes the
    // difference.
    quit->setEnabled(false);
    EXPECT_NE(textColour(quit), danger) << "disabled, it looks like any disabled entry";
}

// The overlay's floating cards as the panel shows them without a compositor (an opaque panel cut
// by its rounded mask) in every theme, light and dark: the split card, the toast and the count
// card. Inside the panel's outline every pixel is opaque: a translucent one would show black on a
// desktop without a compositor. PNGs in <build>/screenshots/overlay-in-use/.
TEST_F(OverlayInUse, FloatingCardsInEveryThemeAreOpaqueOnTheOpaquePanel)
{
    // QImage::save does not create folders, so the directory has to exist before the first
    // picture.
    QDir().mkpath(QStringLiteral(TOVAN_SCREENSHOT_DIR));
    const QString longText = QStringLiteral("alpha\nbeta\ngamma");
    forEachAppearance([&](const Theme& theme, bool dark) {
        const QString name = appearanceFileName(theme, dark);
        SCOPED_TRACE(name.toStdString());
        QTest::qWait(0);

        const auto shoot = [&](const QString& card) {
            QTest::qWait(0);
            const QImage image = panel().grab().toImage().convertToFormat(QImage::Format_ARGB32);
            // An empty mask means that none is set, and then the whole panel counts as its
            // outline.
            const QRegion outline = panel().mask().isEmpty() ? QRegion(panel().rect()) : panel().mask();
            int translucent = 0;
            // A region is walked as rectangles that do not overlap, so each pixel is counted once.
            // QRect::bottom() is the last row inside: for top 0 and height 10 it is 9, hence the
            // <= in both loops.
            for (const QRect& band : outline)
                for (int y = band.top(); y <= band.bottom(); ++y)
                    for (int x = band.left(); x <= band.right(); ++x)
                        translucent += qAlpha(image.pixel(x, y)) < 255;
            EXPECT_EQ(translucent, 0) << card.toStdString();
            ASSERT_TRUE(image.save(QStringLiteral(TOVAN_SCREENSHOT_DIR "/%1-%2.png").arg(card, name)));
            screenshotchecks::expectShowsWell(panel(), card + u'-' + name);
        };

        content().showPanelToast(QStringLiteral("Deleted — Ctrl+Z to undo"));
        CountIndicator* indicator = content().footer()->countIndicator();
        const QPointF inside(indicator->rect().center());
        QEnterEvent enter(inside, inside, indicator->mapToGlobal(inside));
        QApplication::sendEvent(indicator, &enter);
        shoot(QStringLiteral("toast-and-count-card"));
        // The pointer leaves before the split card opens, so the count card is not in the next
        // picture.
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(indicator, &leave);

        ItemContextMenu* menu = content().itemContextMenu(itemWithContent(longText));
        for (QAction* action : menu->actions())
            if (action->text() == "Split into Queue…")
                action->trigger();
        delete menu;
        ASSERT_TRUE(waitFor([] { return layer().modalCard()->isVisible(); }));
        shoot(QStringLiteral("split-card"));
        // The card is as tall as what it holds: nothing in it scrolls.
        for (const QScrollBar* bar : layer().modalCard()->findChildren<QScrollBar*>())
            EXPECT_FALSE(bar->isVisible());
        // The card is closed before the next theme, whose first picture shows the toast and the
        // count card without it.
        key(Qt::Key_Escape);
    });
}

// On the small screens the overlay as tovan shows it keeps within the screen's available area,
// and so does each card in it and each sheet it opens over itself, with their buttons in sight.
// PNGs in <build>/screenshots/overlay-in-use/.
TEST_F(OverlayInUse, OnSmallScreensTheOverlayItsCardsAndItsSheetsFit)
{
    const QString dir = QStringLiteral(TOVAN_SCREENSHOT_DIR);
    // The class is given as its meta-object, whose cast yields null for other dialogs, so one
    // helper serves three kinds of sheet. Hidden dialogs are passed over, as a closed sheet may
    // still exist for a while.
    const auto shownSheet = [](const QMetaObject& type) -> QDialog* {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<QDialog*>(window); dialog && dialog->isVisible() && type.cast(dialog))
                return dialog;
        return nullptr;
    };
    // Waits for the sheet to show, takes its picture, closes it and waits until it is gone, so
    // that the next sheet opens over the overlay alone.
    const auto shootSheet = [&](const SmallScreen& screen, const QMetaObject& type, const QString& name) {
        QDialog* sheet = nullptr;
        ASSERT_TRUE(waitFor([&] { return (sheet = shownSheet(type)) != nullptr; })) << name.toStdString();
        shootOnSmallScreen(*sheet, screen, dir, name);
        sheet->close();
        ASSERT_TRUE(waitFor([&] { return !shownSheet(type); }));
    };
    // The caller says how its card opens; the waiting, the picture and the closing with Escape are
    // the same for each. The whole panel is shot, because a card is part of it and not a window.
    const auto shootCard = [&](const SmallScreen& screen, const std::function<void()>& open, const QString& name) {
        open();
        ASSERT_TRUE(waitFor([] { return layer().modalCard() && layer().modalCard()->isVisible(); })) << name.toStdString();
        shootOnSmallScreen(panel(), screen, dir, name);
        key(Qt::Key_Escape);
        ASSERT_TRUE(waitFor([] { return !layer().modalCard()->isVisible(); }));
    };
    SurfaceSwitchView* surfaces = panel().findChild<SurfaceSwitchView*>();
    ASSERT_TRUE(surfaces);
    forEachSmallScreen([&](const SmallScreen& screen) {
        // Shown afresh on this screen.
        overlay().closeOverlay();
        // The overlay was already open from SetUp or from the screen before. Closed just above, it
        // is opened by this toggle and placed for the current screen.
        overlay().toggleOverlay();
        ASSERT_TRUE(waitFor([] { return panel().isVisible() && panel().isActiveWindow(); }));
        shootOnSmallScreen(panel(), screen, dir, QStringLiteral("overlay"));

        CountIndicator* indicator = content().footer()->countIndicator();
        const QPointF inside(indicator->rect().center());
        QEnterEvent enter(inside, inside, indicator->mapToGlobal(inside));
        QApplication::sendEvent(indicator, &enter);
        shootOnSmallScreen(panel(), screen, dir, QStringLiteral("count-card"));
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(indicator, &leave);

        // The pickers are opened by the signals the surface switch sends, so no button has to be
        // found and clicked at this size.
        shootCard(screen, [&] { Q_EMIT surfaces->groupPickerRequested(); }, QStringLiteral("groups-picker"));
        shootCard(screen, [&] { Q_EMIT surfaces->listPickerRequested(); }, QStringLiteral("lists-picker"));
        shootCard(screen, [&] {
            ItemContextMenu* menu = content().itemContextMenu(itemWithContent("alpha\nbeta\ngamma"));
            for (QAction* action : menu->actions())
                if (action->text() == "Split into Queue…")
                    action->trigger();
            delete menu;
        }, QStringLiteral("split-card"));

        key(Qt::Key_T, Qt::ControlModifier);
        shootSheet(screen, AddTagSheet::staticMetaObject, QStringLiteral("add-tag"));
        // Setting the item to edit on the view model is enough to bring up its sheet; no menu is
        // involved.
        content().viewModel().setEditingItem(itemWithContent("alpha\nbeta\ngamma"));
        shootSheet(screen, EditItemSheet::staticMetaObject, QStringLiteral("edit-item"));
        content().sheets().presentClearHistory(false);
        shootSheet(screen, ClearHistoryPicker::staticMetaObject, QStringLiteral("clear-history"));
    });
}
