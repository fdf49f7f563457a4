/*
 * Checks how a key event is matched to an action and how the monitor decides whether the event
 * travels on. The engine compares the event with the stored shortcuts, by typed letter or by key
 * position. The monitor then runs the action, asks a second callback whether to consume the key,
 * and reports releases to a third. Its handle method returns true when the key should go on to the
 * widget and false when it was consumed. The last test drives the same path first with plain
 * values and then through Qt's event delivery.
 */
#include "Chordwell/KeyboardEventMonitor.h"
#include "Chordwell/ShortcutEngine.h"
#include "LayoutFixture.h"
#include "Marbletab/Models/TovanShortcutAction.h"

#include <QLineEdit>
#include <QTemporaryDir>
#include <QWidget>
#include <QWindow>

using namespace chordwell;
using Local = TovanShortcutAction;
using chordwell::Modifier::ctrl;
using chordwell::Modifier::alt;
using chordwell::Modifier::shift;

namespace {

// The event type is left at its default, a key press; tests that need a release set it afterwards.
KeyEventValue down(qint64 keyCode, ModifierFlags modifiers, std::optional<QString> characters, bool repeat = false)
{
    KeyEventValue event;
    event.keyCode = keyCode;
    event.modifiers = modifiers;
    event.charactersIgnoringModifiers = std::move(characters);
    event.isRepeat = repeat;
    return event;
}

class ShortcutEngineTest : public LayoutFixture {
protected:
    QTemporaryDir dir;
    platform::UserDefaults defaults{dir.filePath(QStringLiteral("settings.json"))};
    ShortcutStore<Local> store{QStringLiteral("Tovan.localShortcuts"), defaults};
    ShortcutEngine<Local> engine{store};
};

} // namespace

TEST_F(ShortcutEngineTest, LettersMatchByTheLetterTypedEverythingElseByPosition)
{
    struct Case {
        KeyEventValue event;
        std::optional<Local> expected;
        const char* why;
    };
    // On a French layout, key code 12 types "a" and selects all, although that position is Q on a
    // US keyboard; key code 0 types "q" and matches nothing. A letter such as "ф" cannot match a
    // Latin shortcut, so position 0 decides and selects all again.
    const Case cases[] = {
        {down(6, ctrl, QStringLiteral("z")), Local::undoDelete, "plain"},
        {down(6, ctrl | Modifier::capsLock | Modifier::function, QStringLiteral("Z")), Local::undoDelete, "lock flags ignored"},
        {down(6, ctrl | shift, QStringLiteral("Z")), std::nullopt, "extra Shift"},
        {down(12, ctrl, QStringLiteral("a")), Local::selectAll, "French A on the US Q key"},
        {down(0, ctrl, QStringLiteral("q")), std::nullopt, "French Q on the US A key: no Ctrl+Q default"},
        {down(0, ctrl, QStringLiteral("ф")), Local::selectAll, "Cyrillic letter: by position"},
        {down(18, ctrl, QStringLiteral("&")), Local::pasteRow1, "digit key by position"},
        {down(18, ctrl, QStringLiteral("1")), Local::pasteRow1, "digit key by position"},
        {down(19, alt, QStringLiteral("2")), Local::surfaceSaved, "Alt+2"},
        {down(99, ctrl, std::nullopt), std::nullopt, "nothing bound"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(engine.actionFor(c.event), c.expected) << c.why;
}

TEST_F(ShortcutEngineTest, RecordingRepeatsUnboundAndForeignBitsMatchNothing)
{
    const KeyEventValue undo = down(6, ctrl, QStringLiteral("z"));
    engine.isRecording = true;
    EXPECT_FALSE(engine.actionFor(undo));
    engine.isRecording = false;

    const KeyEventValue repeat = down(6, ctrl, QStringLiteral("z"), true);
    EXPECT_FALSE(engine.actionFor(repeat));
    // Repeats are ignored by default; with the setting off, the same event matches.
    engine.ignoresKeyRepeat = false;
    EXPECT_EQ(engine.actionFor(repeat), Local::undoDelete);

    store.setShortcut(CustomKeyboardShortcut::none(), Local::undoDelete);
    EXPECT_FALSE(engine.actionFor(undo));
    // Lock flags are removed from the event but not from the stored shortcut, so this one can
    // match neither a plain Ctrl+Z nor one typed with Caps Lock on.
    store.setShortcut(CustomKeyboardShortcut(6, ctrl | Modifier::capsLock, {}), Local::undoDelete);
    EXPECT_FALSE(engine.actionFor(undo));
    EXPECT_FALSE(engine.actionFor(down(6, ctrl | Modifier::capsLock, QStringLiteral("z"))));
}

TEST_F(ShortcutEngineTest, MonitorRoutesKeysUnlessATextFieldHasFocus)
{
    useLayout("us");
    std::vector<Local> actions;
    std::vector<std::optional<Local>> asked;
    int keyUps = 0;
    bool consume = true;
    // The first callback receives matched actions. The second sees unmatched presses too, with an
    // empty action, and its answer decides whether the key is consumed.
    KeyboardEventMonitor<Local> monitor(
        engine, [&](Local a) { actions.push_back(a); },
        [&](const KeyEventValue&, std::optional<Local> a) {
            asked.push_back(a);
            return consume;
        },
        [&](const KeyEventValue&) { ++keyUps; });

    EXPECT_FALSE(monitor.handle(down(6, ctrl, QStringLiteral("z")), false));
    EXPECT_FALSE(monitor.handle(down(99, 0, std::nullopt), false)); // unmatched, still consumable
    consume = false;
    EXPECT_TRUE(monitor.handle(down(99, 0, std::nullopt), false));
    EXPECT_EQ(actions, std::vector<Local>{Local::undoDelete});
    // Three presses were asked about, but only the one that matched ran an action.
    EXPECT_EQ(asked, (std::vector<std::optional<Local>>{Local::undoDelete, std::nullopt, std::nullopt}));

    KeyEventValue up = down(6, ctrl, QStringLiteral("z"));
    up.type = KeyEventValue::Type::keyUp;
    // A release is reported but passes on, and it triggers no action even though its key matches
    // one.
    EXPECT_TRUE(monitor.handle(up, false));
    EXPECT_EQ(keyUps, 1);

    // Text fields and recordings see the keys untouched.
    EXPECT_TRUE(monitor.handle(down(6, ctrl, QStringLiteral("z")), true));
    EXPECT_TRUE(monitor.handle(up, true));
    engine.isRecording = true;
    EXPECT_TRUE(monitor.handle(down(6, ctrl, QStringLiteral("z")), false));
    engine.isRecording = false;
    // A modifier key alone passes untouched, down and up (Ctrl, Shift, Alt, Super, Caps Lock).
    for (qint64 modifierKey : {55, 56, 58, 59, 57}) {
        EXPECT_TRUE(monitor.handle(down(modifierKey, ctrl, std::nullopt), false));
        KeyEventValue release = down(modifierKey, 0, std::nullopt);
        release.type = KeyEventValue::Type::keyUp;
        EXPECT_TRUE(monitor.handle(release, false));
    }
    // The counts are the same as before the text field, recording and modifier cases, so none of
    // those events reached a callback.
    EXPECT_EQ(actions.size(), 1u);
    EXPECT_EQ(asked.size(), 3u);
    EXPECT_EQ(keyUps, 1);

    // Through Qt, as the platform delivers keys (to the window): Ctrl+Z on a plain widget is
    // consumed, in a line edit it is not seen. Real X key events are tested under Xvfb.
    consume = true;
    QWidget window;
    QLineEdit* field = new QLineEdit(&window);
    window.show();
    monitor.start();
    // Starting twice must not deliver keys twice: the single event sent next raises the count from
    // 1 to 2, not 3.
    monitor.start();
    QKeyEvent ctrlZ(QEvent::KeyPress, Qt::Key_Z, Qt::ControlModifier, 52, 0, 0);
    QApplication::sendEvent(window.windowHandle(), &ctrlZ);
    EXPECT_EQ(actions.size(), 2u);
    field->setFocus();
    QApplication::setActiveWindow(&window);
    // Whether focus is really granted depends on the platform, so the line edit case is checked
    // only when it was.
    if (QApplication::focusWidget() == field) {
        QApplication::sendEvent(window.windowHandle(), &ctrlZ);
        EXPECT_EQ(actions.size(), 2u);
    }
    monitor.stop();
    // After one stop the key no longer reaches the monitor, despite the two starts.
    QApplication::sendEvent(window.windowHandle(), &ctrlZ);
    EXPECT_EQ(actions.size(), 2u);
}
