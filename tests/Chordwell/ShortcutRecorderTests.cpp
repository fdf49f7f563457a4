// The recorder and the library's settings row, offscreen, with key events as Qt's xcb platform
// delivers them (the X keycode as native scan code).
#include "Chordwell/RecordingTextField.h"
#include "Chordwell/ShortcutRecorder.h"
#include "Chordwell/ShortcutRow.h"
#include "FakeHotKeys.h"
#include "LayoutFixture.h"
#include "Marbletab/Models/TovanShortcutAction.h"
#include "TestShortcuts.h"
#include "support/WaitUntil.h"
#include "support/XKeyPress.h"

#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

using namespace chordwell;
using testsupport::waitUntil;
using chordwell::Modifier::ctrl;
using chordwell::Modifier::super;
using chordwell::Modifier::alt;
using chordwell::Modifier::shift;

namespace {

using namespace testsupport::xkey;

// Delivers one key press with both the Qt key and the X keycode, because the recorded key comes
// from the keyboard position and not from the Qt key alone. A press that a window shortcut would
// take fails the test, but the expectation is non-fatal, so the test goes on.
void press(QWidget* target, int qtKey, quint32 xKeycode, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    EXPECT_TRUE(testsupport::pressKey(target, qtKey, xKeycode, modifiers)) << "a shortcut of the window would take it";
}

// A recorder bound to a plain value, recording what it reports.
class RecorderHarness {
public:
    // The starting value differs from every combination the tests record, so an unwanted write
    // shows up as a changed value.
    CustomKeyboardShortcut stored = key(9, super | shift);
    // Counts calls of the setter, which also catches a save that writes an unchanged value.
    int writes = 0;
    std::vector<bool> recordingReports;
    // An empty entry means that the recorder reported its candidate as gone.
    std::vector<std::optional<CustomKeyboardShortcut>> candidateReports;
    // The commit callback looks this up through the harness at each call, so a test can replace it
    // after construction.
    std::function<bool(const CustomKeyboardShortcut&)> allow = [](const CustomKeyboardShortcut&) { return true; };

    // Declared after the state the callbacks touch. Members are destroyed in reverse order, so the
    // window deletes its child widgets while the vectors and the stored value still exist.
    QWidget window;
    QLineEdit* elsewhere = new QLineEdit(&window);
    ShortcutRecorder* recorder;

    // The binding and the callbacks capture the harness itself, so the harness has to stay at one
    // address for as long as the recorder lives.
    RecorderHarness()
    {
        Binding<CustomKeyboardShortcut> binding{[this] { return stored; },
                                                [this](const CustomKeyboardShortcut& value) {
                                                    stored = value;
                                                    ++writes;
                                                }};
        ShortcutRecorder::Callbacks callbacks;
        callbacks.onRecordingChange = [this](bool on) { recordingReports.push_back(on); };
        callbacks.onCandidateChange = [this](const std::optional<CustomKeyboardShortcut>& c) { candidateReports.push_back(c); };
        callbacks.isCommitEnabled = [this](const CustomKeyboardShortcut& c) { return allow(c); };
        // The window is the parent and deletes the recorder, which is why the harness keeps a
        // plain pointer.
        recorder = new ShortcutRecorder(std::move(binding), QStringLiteral("Add a tag to the selected item"),
                                        std::move(callbacks), &window);
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(recorder);
        layout->addWidget(elsewhere);
    }

    // Starts a recording the way a user does, through the button that shows the shortcut. The
    // check here is an EXPECT because GoogleTest's ASSERT macros need a function returning void,
    // so callers who depend on the field check it themselves.
    RecordingTextField* start()
    {
        recorder->shortcutButton()->click();
        EXPECT_TRUE(recorder->isRecording());
        return recorder->field();
    }
};

// Pins the US layout before each test, since the text of digits and punctuation follows the
// current layout.
class ShortcutRecorderTest : public LayoutFixture {
protected:
    void SetUp() override { useLayout("us"); }
};

} // namespace

// Takes each combination through the whole cycle: start, press, repeat, Return. The stored value
// may change at the last step and not before.
TEST_F(ShortcutRecorderTest, RecordsEveryKeyButEscapeAndReturnAndSavesWhatTheOwnerAllows)
{
    struct Case {
        int qtKey;
        quint32 xKeycode;
        Qt::KeyboardModifiers modifiers;
        qint64 keyCode;
        ModifierFlags stored;
        const char* text;
    };
    // Qt reports Shift+Tab as Key_Backtab, yet it is the same physical key as Tab, so both rows
    // expect key code 48 and differ in the Shift flag. Keypad Enter has its own code 76 and is
    // recorded, unlike Return, which commits; its keypad flag is dropped, leaving modifiers 0.
    const Case cases[] = {
        {Qt::Key_K, k, Qt::ControlModifier | Qt::ShiftModifier, 40, ctrl | shift, "Ctrl+Shift+K"},
        {Qt::Key_J, j, Qt::MetaModifier | Qt::AltModifier, 38, super | alt, "Super+Alt+J"},
        {Qt::Key_Tab, tab, Qt::NoModifier, 48, 0, "Tab"},
        {Qt::Key_Backtab, tab, Qt::ShiftModifier, 48, shift, "Shift+Tab"},
        {Qt::Key_Backspace, backSpace, Qt::ControlModifier, 51, ctrl, "Ctrl+Backspace"},
        {Qt::Key_Enter, kpEnter, Qt::KeypadModifier, 76, 0, "Enter"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        RecorderHarness h;
        RecordingTextField* field = h.start();
        ASSERT_TRUE(field);
        EXPECT_EQ(h.recordingReports, std::vector<bool>{true});
        EXPECT_FALSE(h.recorder->saveButton()->isEnabled()) << "nothing to save yet";
        press(field, c.qtKey, c.xKeycode, c.modifiers);
        // Fatal, because the next lines dereference the candidate.
        ASSERT_TRUE(h.recorder->candidate());
        EXPECT_EQ(h.recorder->candidate()->keyCode, c.keyCode);
        EXPECT_EQ(h.recorder->candidate()->modifiers, c.stored);
        EXPECT_EQ(field->text(), QString::fromUtf8(c.text) + QStringLiteral("  \u2014  Save or Return"));
        EXPECT_TRUE(h.recorder->saveButton()->isEnabled());
        // A candidate is a proposal, so pressing keys must not touch the binding.
        EXPECT_EQ(h.writes, 0);
        // The same combination again (a held key) is not a new candidate.
        press(field, c.qtKey, c.xKeycode, c.modifiers);
        EXPECT_EQ(h.candidateReports.size(), 1u);

        // Return arrives without modifiers and commits the candidate instead of replacing it.
        press(field, Qt::Key_Return, returnKey);
        EXPECT_EQ(h.writes, 1);
        EXPECT_EQ(h.stored.keyCode, c.keyCode);
        EXPECT_EQ(h.stored.displayName, QString::fromUtf8(c.text));
        EXPECT_FALSE(h.recorder->isRecording());
        EXPECT_EQ(h.recordingReports, (std::vector<bool>{true, false}));
        // Ending the recording also withdraws the candidate, so an owner that shows a message for
        // it can take the message down.
        EXPECT_EQ(h.candidateReports.back(), std::nullopt);
        EXPECT_EQ(h.recorder->shortcutButton()->text(), QString::fromUtf8(c.text));
    }
}

// Covers the ways to leave without saving, then Clear, which writes at once and needs no
// recording.
TEST_F(ShortcutRecorderTest, EscapeReturnWithoutAKeyCancelAndClearUnbinds)
{
    for (bool cancel : {true, false}) {
        RecorderHarness h;
        // Shift is held on purpose: it must not turn Escape or Return into a combination to
        // record. With no candidate, Return has nothing to commit and ends the recording just as
        // Escape does.
        press(h.start(), cancel ? Qt::Key_Escape : Qt::Key_Return, cancel ? escape : returnKey, Qt::ShiftModifier);
        EXPECT_FALSE(h.recorder->isRecording());
        EXPECT_EQ(h.writes, 0);
        EXPECT_EQ(h.recordingReports, (std::vector<bool>{true, false}));
    }
    RecorderHarness h;
    RecordingTextField* field = h.start();
    press(field, Qt::Key_K, k, Qt::ControlModifier);
    // A candidate, Ctrl+K, is waiting here, and Ctrl is still held. Escape drops it all the same.
    press(field, Qt::Key_Escape, escape, Qt::ControlModifier);
    EXPECT_EQ(h.writes, 0) << "Escape never saves";

    EXPECT_TRUE(h.recorder->clearButton()->isEnabled());
    // The earlier start and cancel already left two reports, so the check below compares against
    // this count and not against zero.
    const size_t reports = h.recordingReports.size();
    h.recorder->clearButton()->click();
    EXPECT_TRUE(h.stored.isUnbound());
    EXPECT_EQ(h.stored.displayName, "None");
    EXPECT_EQ(h.recordingReports.size(), reports) << "Clear reports nothing";
    // An unbound shortcut leaves nothing to clear.
    EXPECT_FALSE(h.recorder->clearButton()->isEnabled());
    EXPECT_EQ(h.recorder->shortcutButton()->text(), "None");
}

// A refused Return must leave the recorder in a state that Escape and loss of focus can still end,
// so the test runs once for each.
TEST_F(ShortcutRecorderTest, ARefusedReturnKeepsRecordingAndTheFieldCanStillEndIt)
{
    for (bool byFocusLoss : {false, true}) {
        RecorderHarness h;
        // Refuses Ctrl as the sole modifier, so Ctrl+K is turned down while a combination such as
        // Ctrl+Shift+K would pass.
        h.allow = [](const CustomKeyboardShortcut& c) { return c.modifiers != ctrl; };
        h.window.show();
        h.window.activateWindow();
        // Activation can arrive through the event loop, and a widget gets keyboard focus in the
        // active window, so the focus checks wait for this first.
        ASSERT_TRUE(waitUntil([&] { return QApplication::activeWindow() == &h.window; }));
        RecordingTextField* field = h.start();
        ASSERT_TRUE(waitUntil([&] { return field->hasFocus(); })) << "the field takes the keyboard by itself";

        press(field, Qt::Key_K, k, Qt::ControlModifier);
        // The Save button asks the same callback as Return, so a refused candidate disables it
        // before any commit is tried.
        EXPECT_FALSE(h.recorder->saveButton()->isEnabled());
        press(field, Qt::Key_Return, returnKey);
        EXPECT_TRUE(h.recorder->isRecording()) << "a refused commit keeps the recording";
        EXPECT_EQ(h.writes, 0);
        // Once refused, the field still ends the recording.
        if (byFocusLoss)
            h.elsewhere->setFocus(Qt::MouseFocusReason);
        else
            press(field, Qt::Key_Escape, escape);
        // Waits instead of checking at once, so an end that follows the focus change after a turn
        // of the event loop also counts.
        EXPECT_TRUE(waitUntil([&] { return !h.recorder->isRecording(); }));
        EXPECT_EQ(h.recordingReports.back(), false);
        EXPECT_EQ(h.writes, 0);
    }
}

// Follows the field's text as modifiers go down and up. Holding them previews the combination
// without making a candidate.
TEST_F(ShortcutRecorderTest, ModifiersAloneOnlyShowWhatIsHeld)
{
    RecorderHarness h;
    RecordingTextField* field = h.start();
    EXPECT_EQ(field->text(), "Press a key...");
    // The event's modifiers describe the state before the press, so Super is not among them and
    // the field has to add the key itself. For Alt below, the event carries Meta alone and the
    // text must still read Super+Alt.
    press(field, Qt::Key_Super_L, superL);
    EXPECT_EQ(field->text(), "Super+...");
    press(field, Qt::Key_Alt, altL, Qt::MetaModifier);
    EXPECT_EQ(field->text(), "Super+Alt+...");
    // A release carries the opposite case: the key going up is still in the event's modifiers, so
    // the field has to take it away. Otherwise Super+ would remain in the text after the last
    // release.
    testsupport::releaseKey(field, Qt::Key_Alt, altL, Qt::MetaModifier | Qt::AltModifier);
    testsupport::releaseKey(field, Qt::Key_Super_L, superL, Qt::MetaModifier);
    EXPECT_EQ(field->text(), "Press a key...");
    EXPECT_FALSE(h.recorder->candidate());

    press(field, Qt::Key_J, j, Qt::AltModifier);
    const QString shown = field->text();
    // Shift arrives without Alt in its modifiers, so redrawing the held keys here would replace
    // Alt+J with a bare prefix.
    press(field, Qt::Key_Shift, shiftL);
    EXPECT_EQ(field->text(), shown) << "a candidate stays while modifiers change";
}

TEST_F(ShortcutRecorderTest, HidingTheRecorderEndsTheRecording)
{
    RecorderHarness h;
    h.window.show();
    h.start();
    // The checks follow with no wait, so the recording has to end inside the hide call itself.
    h.window.hide();
    EXPECT_FALSE(h.recorder->isRecording());
    EXPECT_EQ(h.recordingReports, (std::vector<bool>{true, false}));
}

// Clicking a button can move the focus away from the field, and losing focus ends a recording.
// Save must nevertheless write its candidate, and Cancel must write nothing, whether the focus
// goes to the button or to a surrounding scroll area.
TEST_F(ShortcutRecorderTest, APointerClickOnSaveOrCancelEndsTheRecordingAsTheButtonSays)
{
    const struct {
        bool save;
        bool inScrollArea;
    } cases[] = {{true, false}, {false, false}, {true, true}, {false, true}};
    for (const auto& [save, inScrollArea] : cases) {
        SCOPED_TRACE(save ? "Save" : "Cancel");
        SCOPED_TRACE(inScrollArea ? "in a scroll area" : "in the window");
        RecorderHarness h;
        // The settings pane's scroll area takes the focus a click gives to what lies around.
        if (inScrollArea) {
            auto* area = new QScrollArea(&h.window);
            area->setWidgetResizable(true);
            // The scroll area takes the recorder over as its child, which also removes it from the
            // window's layout. The harness pointer stays valid because the window still owns it
            // through the area.
            area->setWidget(h.recorder);
            h.window.layout()->addWidget(area);
        }
        // As wide as a row of the keyboard settings in their window's first size.
        h.window.resize(500, inScrollArea ? 160 : 80);
        h.window.show();
        h.window.activateWindow();
        ASSERT_TRUE(waitUntil([&] { return h.window.isActiveWindow(); }));
        RecordingTextField* field = h.start();
        ASSERT_TRUE(waitUntil([&] { return field->hasFocus(); }));
        press(field, Qt::Key_K, k, Qt::ControlModifier | Qt::ShiftModifier);
        // The title makes room, so the candidate and its hint show whole.
        EXPECT_TRUE(waitUntil([&] { return field->width() >= field->wholeTextWidth(); }))
            << "the field shows \"" << field->text().toStdString() << "\" in " << field->width() << " of "
            << field->wholeTextWidth() << " pixels";

        // The press goes through the application's focus handling, as the pointer's would.
        QPushButton* button = save ? h.recorder->saveButton() : h.recorder->cancelButton();
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_FALSE(h.recorder->isRecording());
        EXPECT_EQ(h.writes, save ? 1 : 0);
        // Save stores the K combination, key 40 with Ctrl and Shift; Cancel leaves the starting
        // value, key 9 with Super and Shift.
        EXPECT_EQ(h.stored, save ? key(40, ctrl | shift) : key(9, super | shift));
    }
}

namespace {

// The members build on one another in declaration order: the settings file lies in the temporary
// directory, the store uses the settings, and the engine and binder use the store. Reordering them
// would pass objects that are not yet constructed.
class ShortcutRowTest : public LayoutFixture {
protected:
    void SetUp() override { useLayout("us"); }

    // Key codes by US position, named after the letters there.
    static constexpr qint64 K = 40, Q = 12, L = 37;
    QTemporaryDir dir;
    platform::UserDefaults defaults{dir.filePath(QStringLiteral("settings.json"))};
    ShortcutStore<TovanShortcutAction> store{QStringLiteral("Tovan.localShortcuts"), defaults};
    ShortcutEngine<TovanShortcutAction> engine{store};
    ShortcutBinder<TovanShortcutAction> binder{store, &engine, ShortcutPolicy::localAccelerator(),
                                               SystemShortcutState::live()};
};

} // namespace

// Walks through what decides a row's caption: a candidate is judged first, then a remembered
// refusal, then the stored shortcut.
TEST_F(ShortcutRowTest, CaptionsFollowTheCandidateTheRefusalAndTheStoredShortcut)
{
    using Kind = ShortcutRowCaption::Kind;
    const TovanShortcutAction action = TovanShortcutAction::toggleSaved;
    // Computes the caption afresh from the binder's current state. The result is empty when there
    // is nothing to say, so it may be dereferenced just where a caption is expected.
    auto caption = [&](std::optional<CustomKeyboardShortcut> candidate) {
        return ShortcutRowCaption::choose(binder, action, candidate);
    };
    // Alt+Q belongs to "Add to Queue": blocked; a desktop shortcut only warns; K alone lacks a
    // modifier, whatever else it collides with.
    EXPECT_EQ(caption(key(Q, alt))->kind, Kind::blocked);
    EXPECT_EQ(caption(key(Q, alt))->message, "Alt+Q is already used by \u201CAdd to Queue.\u201D");
    EXPECT_EQ(caption(key(L, super))->kind, Kind::advisory);
    EXPECT_EQ(caption(key(K, 0))->kind, Kind::blocked);
    // A free combination with enough modifiers gets no caption, and neither does the untouched
    // default.
    EXPECT_FALSE(caption(key(K, ctrl | alt | shift)));
    EXPECT_FALSE(caption(std::nullopt));

    // The binder remembers this refusal. It shows as rejected while no candidate exists, but a new
    // candidate is judged on its own and reads as blocked, hence the two different prefixes below.
    EXPECT_FALSE(binder.commit(key(Q, alt), action));
    EXPECT_EQ(caption(std::nullopt)->kind, Kind::rejected);
    EXPECT_EQ(caption(std::nullopt)->accessibilityPrefix(), "Not saved. ");
    EXPECT_EQ(caption(key(Q, alt))->accessibilityPrefix(), "Can't save. ");
    binder.onRecordingChange(true); // a recording anywhere clears the refusal
    binder.onRecordingChange(false);
    EXPECT_FALSE(caption(std::nullopt));

    // Saved over a desktop shortcut: the warning stays, worded for the stored shortcut.
    EXPECT_TRUE(binder.commit(key(L, super), action));
    ASSERT_TRUE(caption(std::nullopt));
    EXPECT_EQ(caption(std::nullopt)->kind, Kind::advisory);
    EXPECT_TRUE(caption(std::nullopt)->message.startsWith("Super+L is used by"));
}

// Checks that the row passes its recording state through the binder to the engine, including when
// the row is destroyed before the recording ends.
TEST_F(ShortcutRowTest, TheRowSilencesTheEngineWhileRecordingAndUntilItGoes)
{
    QWidget window;
    auto* row = new ShortcutRow<TovanShortcutAction>(TovanShortcutAction::toggleSaved, binder, &window);
    // The caption counts as visible only if its ancestors are shown, so the window has to be up
    // before the check below.
    window.show();
    row->recorder()->shortcutButton()->click();
    EXPECT_TRUE(engine.isRecording);
    // Alt+Q is the default of another action, so the row blocks it and the Return that follows
    // cannot commit.
    press(row->recorder()->field(), Qt::Key_Q, q, Qt::AltModifier);
    EXPECT_TRUE(row->caption()->isVisible());
    EXPECT_EQ(row->caption()->caption()->kind, ShortcutRowCaption::Kind::blocked);
    EXPECT_FALSE(row->recorder()->saveButton()->isEnabled());
    press(row->recorder()->field(), Qt::Key_Return, returnKey);
    EXPECT_TRUE(row->recorder()->isRecording());
    EXPECT_EQ(store.shortcut(TovanShortcutAction::toggleSaved), ShortcutActionTraits<TovanShortcutAction>::defaultShortcut(TovanShortcutAction::toggleSaved));

    // Deleting the row by hand also removes it from its parent, so the window does not delete it
    // again. The engine's flag has to be reset on this path too, or it would stay set with no
    // recorder left to clear it.
    delete row; // gone mid-recording
    EXPECT_FALSE(engine.isRecording);
}
