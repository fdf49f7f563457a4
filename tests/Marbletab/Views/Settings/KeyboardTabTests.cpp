// The Keyboard tab against the app's two binders (a fake hot-key registry): sections and rows,
// recording with captions and refusals, the global hot key's changes and the overlay's reserved
// combination, resets, recordings that end however the pane goes away, the read-only state, the
// fixed keys, and deep links to a row.
#include "SettingsTestSupport.h"

#include "Chordwell/RecordingTextField.h"
#include "Chordwell/ShortcutCaptionLabel.h"
#include "Chordwell/ShortcutRecorder.h"
#include "Marbletab/Themes/ThemeManager.h"
#include "Marbletab/Utilities/SettingsKeys.h"
#include "Marbletab/Views/Common/ThemedContainer.h"
#include "Marbletab/Views/Settings/KeyboardFixedKeys.h"
#include "Marbletab/Views/Settings/KeyboardSettingsView.h"
#include "Marbletab/Views/Settings/SettingsHighlight.h"
#include "Marbletab/Views/Settings/SettingsSection.h"
#include "Marbletab/Views/Settings/SettingsView.h"
#include "support/XKeyPress.h"

#include <QCheckBox>
#include <QLabel>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace settingstest;
using namespace chordwell;
using namespace testsupport::xkey;
using testsupport::pressKey;
using Action = TovanShortcutAction;
using Traits = ShortcutActionTraits<TovanShortcutAction>;

namespace {

// Sends key presses to the recorders of the Keyboard settings view and checks the captions, the
// two shortcut stores and the fake hot-key registry. Pane puts the fixture, the binders, the view
// and a window together; its record() starts a recording, during which the global hot key is
// lifted until the recording is saved, cancelled or cut off with the pane. The local and global
// binders depend on each other: the combination held by the global one is reserved in the local
// one. The deep link test builds the whole settings view instead and drives it through the router.
constexpr GlobalHotkeyAction kToggle = GlobalHotkeyAction::toggleOverlay;

// The pane on screen in a themed window, over the fixture's settings and the binders.
struct Pane {
    // Members are destroyed from the last to the first: the window goes before the binders, and
    // the binders before the fixture whose defaults they were built on.
    Fixture fixture;
    KeyboardBinders binders{fixture.defaults};
    KeyboardSettingsView* view = nullptr;
    std::unique_ptr<ThemedContainer> container;

    explicit Pane(bool withBinders = true)
    {
        SettingsPanes::Dependencies d = fixture.panes();
        // Attaching has to come before the view is built, because the view gets its binders from
        // these dependencies. Left out, the pane shows its read-only form.
        if (withBinders)
            binders.attach(d);
        view = new KeyboardSettingsView(d.keyboard, fixture.router);
        container = std::make_unique<ThemedContainer>(ThemeManager::shared(), view);
        container->resize(760, 900);
        container->show();
        spin();
    }

    // The fake registry knows the overlay's hot key by the id 1; live[1] further down is the same
    // entry.
    bool globalGrabbed() const { return binders.hotKeys->isRegistered(1); }
    // Clicks the recorder's button as a user would and hands back the field that takes the key
    // presses. The recording stays open, so the caller ends it or lets the pane go.
    RecordingTextField* record(ShortcutRecorder* recorder)
    {
        recorder->shortcutButton()->click();
        EXPECT_TRUE(recorder->isRecording());
        return recorder->field();
    }
};

QStringList sectionHeaders(QWidget* pane)
{
    QStringList headers;
    // Only direct children are taken, in the order they were added, so the list also checks the
    // order of the sections. A section without a header is kept as "(none)" and not skipped, which
    // would hide its place.
    for (auto* section : pane->findChildren<SettingsSection*>(Qt::FindDirectChildrenOnly))
        headers << (section->header() ? section->header()->text() : QStringLiteral("(none)"));
    return headers;
}

} // namespace

TEST(KeyboardTab, SectionsInOrderWithOneRowPerRebindableActionAndTheFixedKeysByName)
{
    Pane pane;
    EXPECT_EQ(sectionHeaders(pane.view), (QStringList{"Global", "Filters", "Surfaces", "Actions", "(none)",
                                                      "Navigation (fixed)"}));
    EXPECT_EQ(pane.view->rows().size(), 28u);
    EXPECT_FALSE(pane.view->row(Action::pasteRow3)) << "the quick-paste actions have no rows";
    EXPECT_EQ(KeyboardSettingsView::actions(QStringLiteral("Filters")).front(), Action::filterAll);
    // Without the app's binders only the global row (read-only) and the switch are there.
    EXPECT_EQ(KeyboardSettingsView::anchors({}),
              (QStringList{QStringLiteral("kbd.globalHotkey"), QStringLiteral("kbd.autoPasteOnEnter")}));

    // Every key text is made by the library, with the keys' names.
    QStringList keys;
    for (const KeyboardFixedKey& key : keyboardFixedKeys())
        keys << key.keys;
    EXPECT_EQ(keys, (QStringList{"Up Down", "Shift+Up Shift+Down", "Home End", "Return", "Alt+Return", "Tab", "Esc",
                                 "Space", "/", "Ctrl+/"}));
    EXPECT_EQ(pane.view->row(Action::filterAll)->resetButton()->toolTip(), "Reset to default (Alt+4)");
    EXPECT_TRUE(pane.view->autoPasteToggle()->toolTip().endsWith("Hold Alt+Return to copy without pasting."));
    for (QLabel* label : pane.view->findChildren<QLabel*>()) {
        // Each of these symbols fits in one QChar, so walking through the literal tests them one
        // by one against the label.
        for (QChar symbol : QStringLiteral("⌘⌥⇧⌃⌫↩⇥⎋␣↑↓↖↘"))
            EXPECT_FALSE(label->text().contains(symbol)) << label->text().toStdString();
    }
}

TEST(KeyboardTab, ARowRefusesAHeldCombinationSavesAFreeOneAndLiftsTheGlobalHotKeyMeanwhile)
{
    Pane pane;
    KeyboardShortcutRow* row = pane.view->row(Action::toggleSaved);
    // Asserted first, because the check that the key is lifted would mean nothing if it had never
    // been grabbed.
    ASSERT_TRUE(pane.globalGrabbed());
    RecordingTextField* field = pane.record(row->recorder());
    EXPECT_TRUE(pane.binders.engine.isRecording);
    EXPECT_FALSE(pane.globalGrabbed()) << "the global combination must reach the recorder";

    // Alt+Q belongs to "Add to Queue".
    pressKey(field, Qt::Key_Q, q, Qt::AltModifier);
    ASSERT_TRUE(row->caption()->isVisible());
    EXPECT_EQ(row->caption()->textLabel()->text(), "Alt+Q is already used by \u201CAdd to Queue.\u201D");
    EXPECT_EQ(row->caption()->textColour(), ShortcutCaptionLabel::refusalRed());
    EXPECT_FALSE(row->recorder()->saveButton()->isEnabled());
    // Return on a refused combination neither saves nor ends the recording, so the same field
    // takes the next presses.
    pressKey(field, Qt::Key_Return, returnKey);
    EXPECT_TRUE(row->recorder()->isRecording());

    // The global combination is reserved for the overlay.
    pressKey(field, Qt::Key_V, 55, Qt::MetaModifier | Qt::ShiftModifier);
    EXPECT_EQ(row->caption()->textLabel()->text(), "Super+Shift+V is reserved for \u201CShow clipboard history.\u201D");

    pressKey(field, Qt::Key_K, k, Qt::ControlModifier | Qt::ShiftModifier);
    // A free combination takes the caption away, and from then on Return saves.
    EXPECT_FALSE(row->caption()->isVisible());
    pressKey(field, Qt::Key_Return, returnKey);
    EXPECT_FALSE(row->recorder()->isRecording());
    // The press of K is stored under the key code 40, the number from which the expected shortcuts
    // below are built too; J is stored as 38.
    EXPECT_EQ(pane.binders.localStore.shortcut(Action::toggleSaved), CustomKeyboardShortcut(40, Modifier::ctrl | Modifier::shift, {}));
    EXPECT_FALSE(pane.binders.engine.isRecording);
    // Ending the recording is enough to grab the global combination again, although only an
    // overlay shortcut was changed.
    EXPECT_TRUE(pane.globalGrabbed());

    // Reset puts the default back, and is offered only while the default is not in place.
    EXPECT_TRUE(row->resetButton()->isEnabled());
    row->resetButton()->click();
    // Compared with the default from the traits and not with a written-out combination, so the
    // check holds if the default changes.
    EXPECT_EQ(pane.binders.localStore.shortcut(Action::toggleSaved), Traits::defaultShortcut(Action::toggleSaved));
    EXPECT_FALSE(row->resetButton()->isEnabled());
}

TEST(KeyboardTab, TheGlobalHotKeyChangesReservesItsCombinationAndExplainsARefusal)
{
    Pane pane;
    ShortcutRecorder* recorder = pane.view->globalRecorder();
    ASSERT_TRUE(recorder);
    // A copy taken before any change. It shows first that a refused save kept the old combination,
    // and later that a successful one gave it free.
    const CustomKeyboardShortcut original = pane.binders.globalStore.shortcut(kToggle);

    // Without Ctrl, Alt or Super: refused before saving.
    RecordingTextField* field = pane.record(recorder);
    pressKey(field, Qt::Key_K, k, Qt::ShiftModifier);
    // Shift alone is not enough for a global hot key, which would otherwise take a capital letter
    // away from every program.
    EXPECT_EQ(pane.view->globalCaption()->textLabel()->text(), "Shift+K needs at least one of Super, Alt or Ctrl.");
    EXPECT_FALSE(recorder->saveButton()->isEnabled());
    recorder->cancelButton()->click();
    EXPECT_FALSE(pane.view->globalCaption()->isVisible());

    // Held by another program: the old combination stays stored and grabbed.
    const CustomKeyboardShortcut taken(40, Modifier::ctrl | Modifier::shift, {});
    // The fake refuses exactly this combination. It meets the rules the caption checks while
    // recording, so the refusal comes only when saving tries to grab it.
    pane.binders.hotKeys->refused = {taken};
    field = pane.record(recorder);
    pressKey(field, Qt::Key_K, k, Qt::ControlModifier | Qt::ShiftModifier);
    recorder->saveButton()->click();
    EXPECT_EQ(pane.binders.globalStore.shortcut(kToggle), original);
    EXPECT_TRUE(pane.globalGrabbed());
    // The caption names both the combination that was refused and the one that stays in force.
    EXPECT_EQ(pane.view->globalCaption()->textLabel()->text(),
              "Ctrl+Shift+K is reserved by the desktop. Kept Super+Shift+V.");
    EXPECT_EQ(pane.view->globalCaption()->textColour(), ShortcutCaptionLabel::refusalRed());

    // Super+Alt+J: taken, and now the overlay's reserved combination instead of Super+Shift+V.
    field = pane.record(recorder);
    EXPECT_FALSE(pane.view->globalCaption()->isVisible()) << "a new recording clears the refusal";
    pressKey(field, Qt::Key_J, j, Qt::MetaModifier | Qt::AltModifier);
    pressKey(field, Qt::Key_Return, returnKey);
    const CustomKeyboardShortcut superAltJ(38, Modifier::super | Modifier::alt, {});
    EXPECT_EQ(pane.binders.globalStore.shortcut(kToggle), superAltJ);
    // The store and the registry are checked apart, as a stored combination that was never grabbed
    // would not open the overlay.
    EXPECT_EQ(pane.binders.hotKeys->live[1].first, superAltJ);
    EXPECT_GE(pane.binders.syncs, 2);
    EXPECT_FALSE(pane.binders.local.conflicts(Action::toggleSaved, original).size() > 0) << "the old one is free";
    // One conflict means the local binder has taken over the new reservation, while the line above
    // shows that the old one was dropped.
    ASSERT_EQ(pane.binders.local.conflicts(Action::toggleSaved, superAltJ).size(), 1u);
    EXPECT_EQ(recorder->shortcutButton()->text(), "Super+Alt+J");

    // Clearing it ungrabs it and reserves nothing.
    recorder->clearButton()->click();
    EXPECT_FALSE(pane.globalGrabbed());
    // With no global combination stored there is nothing to keep free for the overlay, so the list
    // of reserved combinations empties as well.
    EXPECT_TRUE(pane.binders.local.policy().reserved.empty());
}

TEST(KeyboardTab, ResetAllRestoresEveryOverlayShortcutButNotTheGlobalOne)
{
    Pane pane;
    QPushButton* reset = pane.view->resetAllButton();
    EXPECT_FALSE(reset->isEnabled()) << "every overlay shortcut is at its default: resetting changes nothing";
    const CustomKeyboardShortcut custom(38, Modifier::super | Modifier::alt, {});
    // Committed through the binder, as a recording would be, so the global store really differs
    // from its default when the button is checked.
    ASSERT_TRUE(pane.binders.global.commit(custom, kToggle));
    EXPECT_FALSE(reset->isEnabled()) << "the global hot key is not reset here";
    // This action has no row of its own on the tab, yet emptying it counts as a change and the
    // reset has to restore it.
    pane.binders.localStore.setShortcut(CustomKeyboardShortcut::none(), Action::pasteRow3);
    pane.binders.localStore.setShortcut(CustomKeyboardShortcut(40, Modifier::ctrl, {}), Action::undoDelete);
    ASSERT_TRUE(reset->isEnabled());
    reset->click();
    // The whole set is compared, which covers the actions without rows as well as the two changed
    // above.
    EXPECT_EQ(pane.binders.localStore.shortcuts(), ShortcutStore<TovanShortcutAction>::defaultShortcuts());
    EXPECT_EQ(pane.binders.globalStore.shortcut(kToggle), custom);
    EXPECT_FALSE(reset->isEnabled());
    // A refusal on show is cleared by resetting too.
    ASSERT_FALSE(pane.binders.local.commit(pane.binders.localStore.shortcut(Action::undoDelete), Action::pasteRow3));
    EXPECT_TRUE(reset->isEnabled());
}

TEST(KeyboardTab, ARecordingNeverOutlivesThePaneEvenAfterARefusedSave)
{
    for (bool globalRecorder : {false, true}) {
        SCOPED_TRACE(globalRecorder ? "global" : "row");
        // A new pane for each turn, since the view is deleted at the end of it.
        Pane pane;
        ShortcutRecorder* recorder =
            globalRecorder ? pane.view->globalRecorder() : pane.view->row(Action::toggleSaved)->recorder();
        RecordingTextField* field = pane.record(recorder);
        pressKey(field, Qt::Key_K, k, Qt::ShiftModifier); // refused for both
        pressKey(field, Qt::Key_Return, returnKey);
        // The refused combination keeps the recording open after Return. That is the state under
        // test: nothing was saved or cancelled before the view goes.
        ASSERT_TRUE(recorder->isRecording());
        ASSERT_FALSE(pane.globalGrabbed());
        // The tab switched or the window closed without the recording being ended.
        delete pane.view;
        EXPECT_FALSE(pane.binders.engine.isRecording) << "the overlay's shortcuts stay dead";
        EXPECT_TRUE(pane.globalGrabbed()) << "the global hot key stays lifted";
    }
    Pane pane;
    pane.record(pane.view->row(Action::filterAll)->recorder());
    // The view still exists after closing the window, so here the recording has to end without the
    // help of a destructor.
    pane.container->close();
    EXPECT_FALSE(pane.binders.engine.isRecording);
    EXPECT_TRUE(pane.globalGrabbed());
}

TEST(KeyboardTab, WithoutTheBindersTheGlobalHotKeyIsShownReadOnly)
{
    // The binders are created but not attached, so the view knows nothing of them.
    Pane pane(false);
    EXPECT_FALSE(pane.view->globalRecorder());
    EXPECT_TRUE(pane.view->rows().empty());
    EXPECT_FALSE(pane.view->resetAllButton());
    EXPECT_EQ(sectionHeaders(pane.view), (QStringList{"Global", "Navigation (fixed)"}));
    QStringList texts;
    // There is no recorder to ask for its text in this state, so the combination is looked for
    // among the plain labels.
    for (QLabel* label : pane.view->findChildren<QLabel*>())
        texts << label->text();
    EXPECT_TRUE(texts.contains("Show clipboard history:"));
    EXPECT_TRUE(texts.contains("Super+Shift+V"));

    // The switch works in any state.
    pane.view->autoPasteToggle()->click();
    EXPECT_FALSE(SettingsKeys::autoPasteOnEnter.read(pane.fixture.defaults));
}

TEST(KeyboardTab, ADeepLinkScrollsToTheActionsRowAndPulsesIt)
{
    Fixture fixture;
    KeyboardBinders binders(fixture.defaults);
    SettingsPanes::Dependencies d = fixture.panes();
    binders.attach(d);
    auto* view = new SettingsView(d, fixture.router);
    ThemedContainer container(ThemeManager::shared(), view);
    // The detail area gets its smallest size, which leaves the least room for rows and makes it
    // likeliest that the link has to scroll.
    container.resize(SettingsView::sidebarWidth + SettingsView::detailMinimumWidth, SettingsView::detailMinimumHeight);
    container.show();
    spin();

    // The part of the id after "kbd." is the name of the action whose row is wanted.
    const SettingsIndexEntry undo{QStringLiteral("kbd.undoDelete"), QStringLiteral("Undo Delete"), {}, SettingsTab::keyboard};
    EXPECT_TRUE(SettingsPanes::reaches(undo, d));
    // Created before the link is opened: the pulse is short and may be over by the time the test
    // looks, so the question is whether the row was lit at some moment.
    const LitGlows glows;
    fixture.router.openResult(undo);
    QWidget* row = nullptr;
    // The lambda stores the row it finds in the outer variable. The wait allows for the tab being
    // switched and built first, and the assertion stops the test before a null row is used.
    ASSERT_TRUE(waitUntil([&] { return (row = view->anchoredControl(undo.id)) && row->isVisible(); }));
    EXPECT_TRUE(waitUntil([&] { return glows.wasLit(row); })) << "no pulse";
    QScrollArea* detail = view->detail();
    EXPECT_TRUE(waitUntil([&] {
        // The centre of the row is turned into viewport coordinates, so a row of which only an
        // edge shows does not count as reached.
        return detail->viewport()->rect().contains(row->mapTo(detail->viewport(), row->rect().center()));
    })) << "not scrolled to";

    auto* animation = view->findChild<QPropertyAnimation*>();
    // A scroll still running would go on moving the bar after the loop below has set it to 0.
    ASSERT_TRUE(waitUntil([&] { return animation->state() == QAbstractAnimation::Stopped; }));

    // No row, no scroll: a quick-paste action or a name of no action.
    for (const char* id : {"kbd.pasteRow3", "kbd.noSuchAction"}) {
        EXPECT_FALSE(SettingsPanes::reaches({QString::fromLatin1(id), {}, {}, SettingsTab::keyboard}, d)) << id;
        // Starting from the top, any scroll shows as a value other than 0.
        detail->verticalScrollBar()->setValue(0);
        fixture.router.openResult({QString::fromLatin1(id), {}, {}, SettingsTab::keyboard});
        // That nothing happens cannot be waited for as a condition, so the test lets a fixed time
        // pass and then looks.
        testsupport::letTimePass(400);
        EXPECT_EQ(detail->verticalScrollBar()->value(), 0) << id;
    }
}
