/*
 * Follows a shortcut from a key event through its stored value to display text and JSON. An event
 * first becomes a key position with modifiers and the layout's character; turning it into a
 * shortcut then moves letters to their US position, while other keys stay where they are. Display
 * text is resolved against the current layout, which is shared state, so tests that depend on it
 * select one first. The key tables behind these steps are checked last.
 */
#include "Chordwell/CustomKeyboardShortcut.h"
#include "Chordwell/USANSIKeyboard.h"
#include "LayoutFixture.h"
#include "Marbletab/Models/GlobalHotkeyAction.h"
#include "Marbletab/Models/TovanShortcutAction.h"
#include "Platform/KeyPositionTable.h"

#include <QKeyEvent>
#include <QSet>

#include <nlohmann/json.hpp>

using namespace chordwell;
using chordwell::Modifier::ctrl;
using chordwell::Modifier::super;
using chordwell::Modifier::alt;
using chordwell::Modifier::shift;

namespace {

// Builds a key event by hand, so a test can combine a position with any character. No characters
// at all is a different case from an empty string.
KeyEventValue keyDown(qint64 keyCode, ModifierFlags modifiers, std::optional<QString> characters)
{
    KeyEventValue event;
    event.keyCode = keyCode;
    event.modifiers = modifiers;
    event.charactersIgnoringModifiers = std::move(characters);
    return event;
}

} // namespace

using ShortcutDisplay = LayoutFixture;

// Letters keep their US names on each layout tried here, while digits and punctuation show what
// the current layout types without Shift.
TEST_F(ShortcutDisplay, ResolvedTextFollowsTheLayoutForDigitsAndPunctuationButNotForLetters)
{
    struct Case {
        const char* layout;
        qint64 keyCode;
        ModifierFlags modifiers;
        const char* expected;
    };
    const Case cases[] = {
        {"us", 21, alt, "Alt+4"},
        {"fr", 21, alt, "Alt+'"},                 // the unshifted key 4 types an apostrophe
        {"de", 21, alt, "Alt+4"},
        {"ru", 21, alt, "Alt+4"},
        {"de", 6, ctrl, "Ctrl+Z"},                // letters come from the US table
        {"ru", 6, ctrl, "Ctrl+Z"},
        {"de", 27, ctrl, "Ctrl+ß"},               // ß upper-cases to two letters: kept
        {"ru", 41, ctrl, "Ctrl+Ж"},               // non-ASCII letters are upper-cased
        {"de", 24, ctrl, "Ctrl+\u00B4"},          // dead acute shows its spacing accent
        {"fr", 33, ctrl, "Ctrl+^"},               // dead circumflex
        {"us", 35, shift | ctrl, "Ctrl+Shift+P"},
        {"us", 36, 0, "Return"},
        {"us", 51, ctrl, "Ctrl+Backspace"},
        {"us", 115, shift, "Shift+Home"},
        {"us", 122, super, "Super+F1"},
        {"us", 40, super | alt | shift | ctrl, "Ctrl+Super+Alt+Shift+K"},
    };
    // The captured text is a dummy x, so a result that fell back to it instead of asking the
    // layout would stand out.
    for (const Case& c : cases) {
        useLayout(c.layout);
        EXPECT_EQ(CustomKeyboardShortcut(c.keyCode, c.modifiers, QStringLiteral("x")).resolvedDisplayName(),
                  QString::fromUtf8(c.expected))
            << c.layout << " key " << c.keyCode;
    }
}

// When no key name can be found, the text saved with the shortcut is the last resort.
TEST_F(ShortcutDisplay, FallsBackToTheCapturedTextForUnboundAndUnknownKeys)
{
    useLayout("us");
    EXPECT_EQ(CustomKeyboardShortcut::none().resolvedDisplayName(), "None");
    // Unbound covers more than the -1 of none(): -7 counts too, and its own text is still shown.
    EXPECT_TRUE(CustomKeyboardShortcut(-7, ctrl, QStringLiteral("old")).isUnbound());
    EXPECT_EQ(CustomKeyboardShortcut(-7, ctrl, QStringLiteral("old")).resolvedDisplayName(), "old");
    // 52 has no position on a PC keyboard, so no layout can name it.
    EXPECT_EQ(CustomKeyboardShortcut(52, ctrl, QStringLiteral("captured")).resolvedDisplayName(), "captured");
}

// A default is named from the US table when it is made, and resolving it later may give another
// text. Under the French layout the same key 21 is stored as Alt+4 and shown as Alt+'.
TEST_F(ShortcutDisplay, DefaultsCarryTheirUSTextWhateverTheCurrentLayout)
{
    useLayout("fr");
    const CustomKeyboardShortcut global = chordwell::ShortcutActionTraits<GlobalHotkeyAction>::defaultShortcut(
        GlobalHotkeyAction::toggleOverlay);
    EXPECT_EQ(global.keyCode, 9);
    EXPECT_EQ(global.modifiers, super | shift);
    EXPECT_EQ(global.displayName, "Super+Shift+V");
    const auto filterAll = chordwell::ShortcutActionTraits<TovanShortcutAction>::defaultShortcut(TovanShortcutAction::filterAll);
    EXPECT_EQ(filterAll.displayName, "Alt+4");
    EXPECT_EQ(filterAll.resolvedDisplayName(), "Alt+'");
}

TEST_F(ShortcutDisplay, EventsStoreLettersByTheirUSPositionAndCaptureTheLayoutText)
{
    useLayout("de");
    // On German keyboards the key at the US Y position types z.
    const auto z = CustomKeyboardShortcut::fromEvent(keyDown(16, ctrl | Modifier::capsLock, QStringLiteral("z")));
    // The event came from position 16, but its letter z belongs to US position 6, so that is what
    // gets stored. Caps Lock is dropped, or the shortcut would depend on its state.
    EXPECT_EQ(z.keyCode, 6);
    EXPECT_EQ(z.modifiers, ctrl);
    EXPECT_EQ(z.resolvedDisplayName(), "Ctrl+Z");

    // Non-letters keep their own position; the captured text is the layout's character.
    const auto digit = CustomKeyboardShortcut::fromEvent(keyDown(18, alt | shift, QStringLiteral("!")));
    EXPECT_EQ(digit.keyCode, 18);
    // The event carried the shifted character !, but the text names the key by its unshifted 1, as
    // Shift is already spelled out.
    EXPECT_EQ(digit.displayName, "Alt+Shift+1");

    const auto ret = CustomKeyboardShortcut::fromEvent(keyDown(36, ctrl, QStringLiteral("\r")));
    EXPECT_EQ(ret.displayName, "Ctrl+Return");
    // A key no layout names leaves only the modifiers.
    EXPECT_EQ(CustomKeyboardShortcut::displayNameFor(keyDown(52, ctrl | shift, std::nullopt)), "Ctrl+Shift");
}

// The conversion takes two steps: the event value keeps the physical position, and the move to the
// letter's US position comes later.
TEST_F(ShortcutDisplay, QtKeyEventsBecomeValuesByPositionWithTheLayoutsCharacters)
{
    useLayout("fr");
    // X11 keycode 24 is the US Q position, which types a on French keyboards.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier | Qt::MetaModifier, 24, 0, 0);
    const auto value = KeyEventValue::fromQKeyEvent(press);
    ASSERT_TRUE(value);
    // X keycode 24 gives position 12. The layout types a there, so the shortcut made from it below
    // has key code 0, the US position of A.
    EXPECT_EQ(value->keyCode, 12);
    EXPECT_EQ(value->modifiers, ctrl | super);
    EXPECT_EQ(value->charactersIgnoringModifiers, QStringLiteral("a"));
    EXPECT_EQ(CustomKeyboardShortcut::fromEvent(*value).keyCode, 0);

    // A scan code of 0 names no position, so there is no value, even though the Qt key is known.
    QKeyEvent unknown(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, 0, 0, 0);
    EXPECT_FALSE(KeyEventValue::fromQKeyEvent(unknown));
}

TEST(ShortcutValue, EqualityAndHashIgnoreTheCapturedText)
{
    const CustomKeyboardShortcut a(21, alt, QStringLiteral("x"));
    const CustomKeyboardShortcut b(21, alt, QStringLiteral("Alt+4"));
    EXPECT_EQ(a, b);
    // Equal values need equal hashes, or a QSet could keep both and duplicate checks would miss
    // them.
    EXPECT_EQ(qHash(a), qHash(b));
    EXPECT_NE(a, CustomKeyboardShortcut(21, alt | ctrl, QStringLiteral("x")));
    EXPECT_EQ((QSet<CustomKeyboardShortcut>{a, b}).size(), 1);
    // The shortcut has Alt but not Ctrl: one match among the flags asked for is enough.
    EXPECT_TRUE(a.hasModifier(alt | ctrl));
    EXPECT_FALSE(a.hasModifier(shift));
}

// Two orders are in use: the prefix before a key starts with Ctrl, while the list for sentences
// ends with it. Caps Lock and the function flag have no text.
TEST(ShortcutValue, ModifierTextsKeepTheirOrder)
{
    EXPECT_EQ(symbols(0), "");
    EXPECT_EQ(symbols(ctrl | shift), "Ctrl+Shift+");
    EXPECT_EQ(symbols(Modifier::capsLock | Modifier::function), "");
    EXPECT_EQ(symbolList(0), "");
    EXPECT_EQ(symbolList(ctrl), "Ctrl");
    EXPECT_EQ(symbolList(super | ctrl), "Super or Ctrl");
    EXPECT_EQ(symbolList(super | alt | ctrl), "Super, Alt or Ctrl");
    EXPECT_EQ(symbolList(super | alt | shift | ctrl), "Super, Alt, Shift or Ctrl");
}

TEST(ShortcutValue, JsonRecordsAreStrict)
{
    const CustomKeyboardShortcut shortcut(9, super | shift, QStringLiteral("Super+Shift+V"));
    EXPECT_EQ(shortcut.toJson().dump(), R"({"keyCode":9,"displayName":"Super+Shift+V","modifiers":393216})");

    // Fields are found by name, so their order is free when reading. The modifiers 1572864 split
    // into Ctrl 1048576 and Alt 524288.
    const auto decoded = CustomKeyboardShortcut::fromJson(
        nlohmann::ordered_json::parse(R"({"modifiers":1572864,"displayName":"d","keyCode":40})"));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->modifiers, alt | ctrl);
    EXPECT_EQ(decoded->displayName, "d");

    // In order: a missing text, a key code as a string, a fractional key code, negative modifiers,
    // a null text, and an array in place of the object. None is converted or given a default.
    const char* invalid[] = {
        R"({"keyCode":9,"modifiers":0})",
        R"({"keyCode":"9","modifiers":0,"displayName":"x"})",
        R"({"keyCode":9.5,"modifiers":0,"displayName":"x"})",
        R"({"keyCode":9,"modifiers":-1,"displayName":"x"})",
        R"({"keyCode":9,"modifiers":0,"displayName":null})",
        R"([9,0,"x"])",
    };
    for (const char* text : invalid) {
        QString error;
        EXPECT_FALSE(CustomKeyboardShortcut::fromJson(nlohmann::ordered_json::parse(text), &error)) << text;
        EXPECT_FALSE(error.isEmpty());
    }
}

// Lookups return nothing for a key outside their table, so callers have to handle an empty result.
TEST(USANSIKeyboardTables, LettersGlyphsAndProducedLetters)
{
    EXPECT_EQ(USANSIKeyboard::letter(0), QChar('a'));
    EXPECT_EQ(USANSIKeyboard::letter(46), QChar('m'));
    EXPECT_FALSE(USANSIKeyboard::letter(18));
    EXPECT_FALSE(USANSIKeyboard::letter(-1));
    // Case does not matter, but the text has to be exactly one letter.
    EXPECT_EQ(USANSIKeyboard::keyCode(QStringLiteral("K")), 40);
    EXPECT_FALSE(USANSIKeyboard::keyCode(QStringLiteral("kk")));
    EXPECT_FALSE(USANSIKeyboard::keyCode(QStringLiteral("1")));
    EXPECT_EQ(USANSIKeyboard::specialKeyName(53), QStringLiteral("Esc"));
    EXPECT_EQ(USANSIKeyboard::specialKeyName(90), QStringLiteral("F20"));
    EXPECT_FALSE(USANSIKeyboard::specialKeyName(0));

    // The letter comes from the event's characters, lower-cased. Digits, Cyrillic letters, longer
    // text and missing text give none, so such keys keep their own position.
    EXPECT_EQ(USANSIKeyboard::producedLetter(keyDown(0, 0, QStringLiteral("A"))), QChar('a'));
    EXPECT_FALSE(USANSIKeyboard::producedLetter(keyDown(18, 0, QStringLiteral("1"))));
    EXPECT_FALSE(USANSIKeyboard::producedLetter(keyDown(0, 0, QStringLiteral("ф"))));
    EXPECT_FALSE(USANSIKeyboard::producedLetter(keyDown(0, 0, QStringLiteral("ab"))));
    EXPECT_FALSE(USANSIKeyboard::producedLetter(keyDown(0, 0, std::nullopt)));
}

TEST(KeyPositions, TableIsABijectionOverThePCKeys)
{
    int mapped = 0;
    // X keycodes run from 8 to 255, so the loop covers the full range.
    for (quint32 x11 = 8; x11 < 256; ++x11) {
        if (auto virtualKey = platform::KeyPositionTable::virtualKeyCode(x11)) {
            ++mapped;
            // Going there and back must return the same keycode, which fails if two X keycodes
            // share one position.
            EXPECT_EQ(platform::KeyPositionTable::x11Keycode(*virtualKey), x11);
        }
    }
    // Without a lower bound, an empty table would pass the loop unnoticed.
    EXPECT_GT(mapped, 100);
    EXPECT_EQ(platform::KeyPositionTable::x11Keycode(0), 38u);  // A
    EXPECT_EQ(platform::KeyPositionTable::x11Keycode(53), 9u);  // Escape
    EXPECT_EQ(platform::KeyPositionTable::x11Keycode(76), 104u); // keypad Enter
}
