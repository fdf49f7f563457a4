/*
 * Maps key codes to letters and key names through two small constant tables, and letters back to
 * key codes through a hash derived from the first. letter and specialKeyName scan their tables,
 * while keyCode uses the hash. producedLetter consults no table: it looks at the text an event
 * carries.
 */
#include "Chordwell/USANSIKeyboard.h"

#include "Chordwell/KeyCodes.h"

#include <QHash>

#include <array>
#include <utility>

namespace chordwell {

namespace {

// The size must equal the number of entries. One entry too many does not compile, but one too few
// does, and leaves a zero-filled pair that stands for key code 0 with no letter.
constexpr std::array<std::pair<qint64, char>, 26> kLetters = {{
    {Key::a, 'a'}, {Key::s, 's'}, {Key::d, 'd'}, {Key::f, 'f'}, {Key::h, 'h'}, {Key::g, 'g'}, {Key::z, 'z'},
    {Key::x, 'x'}, {Key::c, 'c'}, {Key::v, 'v'}, {Key::b, 'b'}, {Key::q, 'q'}, {Key::w, 'w'}, {Key::e, 'e'},
    {Key::r, 'r'}, {Key::y, 'y'}, {Key::t, 't'}, {Key::o, 'o'}, {Key::u, 'u'}, {Key::i, 'i'}, {Key::p, 'p'},
    {Key::l, 'l'}, {Key::j, 'j'}, {Key::k, 'k'}, {Key::n, 'n'}, {Key::m, 'm'},
}};

// The names printed on the keys of a PC keyboard; symbols such as ⌫ or ↩ mean nothing there.
constexpr std::array<std::pair<qint64, const char16_t*>, 36> kNames = {{
    {Key::returnKey, u"Return"}, {Key::tab, u"Tab"}, {Key::space, u"Space"}, {Key::backspace, u"Backspace"},
    {Key::escape, u"Esc"}, {Key::keypadEnter, u"Enter"}, {Key::home, u"Home"}, {Key::end, u"End"},
    {Key::pageUp, u"Page Up"}, {Key::pageDown, u"Page Down"}, {Key::deleteKey, u"Delete"}, {Key::insert, u"Insert"},
    {Key::leftArrow, u"Left"}, {Key::rightArrow, u"Right"}, {Key::downArrow, u"Down"}, {Key::upArrow, u"Up"},
    {Key::f1, u"F1"}, {Key::f2, u"F2"}, {Key::f3, u"F3"}, {Key::f4, u"F4"}, {Key::f5, u"F5"}, {Key::f6, u"F6"},
    {Key::f7, u"F7"}, {Key::f8, u"F8"}, {Key::f9, u"F9"}, {Key::f10, u"F10"}, {Key::f11, u"F11"}, {Key::f12, u"F12"},
    {Key::f13, u"F13"}, {Key::f14, u"F14"}, {Key::f15, u"F15"}, {Key::f16, u"F16"}, {Key::f17, u"F17"},
    {Key::f18, u"F18"}, {Key::f19, u"F19"}, {Key::f20, u"F20"},
}};

// Inverts letter() by trying the codes 0 to 127, so the two directions can't drift apart. A letter
// given a code of 128 or more would be missing here unless the loop's limit grew too. Built once,
// on first use.
const QHash<QChar, qint64>& keyCodesByLetter()
{
    static const QHash<QChar, qint64> map = [] {
        QHash<QChar, qint64> m;
        for (qint64 code = 0; code < 128; ++code) {
            if (auto letter = USANSIKeyboard::letter(code))
                m.insert(*letter, code);
        }
        return m;
    }();
    return map;
}

} // namespace

std::optional<QChar> USANSIKeyboard::letter(qint64 keyCode)
{
    for (const auto& [code, letter] : kLetters) {
        if (code == keyCode)
            return QChar::fromLatin1(letter);
    }
    return std::nullopt;
}

std::optional<qint64> USANSIKeyboard::keyCode(const QString& letter)
{
    // Lower-casing comes first because the hash holds lower-case letters: "Q" is looked up as q.
    // Empty or longer text fails the length check, and a single character such as "1" or "é" fails
    // the lookup.
    const QString lower = letter.toLower();
    if (lower.size() != 1)
        return std::nullopt;
    auto it = keyCodesByLetter().constFind(lower.at(0));
    if (it == keyCodesByLetter().constEnd())
        return std::nullopt;
    return *it;
}

// Judges by the typed text, not the key code, so the result follows the active layout and can
// differ from letter() for the same key.
std::optional<QChar> USANSIKeyboard::producedLetter(const KeyEventValue& event)
{
    if (!event.charactersIgnoringModifiers)
        return std::nullopt;
    const QString lower = event.charactersIgnoringModifiers->toLower();
    if (lower.size() != 1)
        return std::nullopt;
    const QChar c = lower.at(0);
    // One character is not enough: digits, punctuation and accented letters also have length one
    // and are refused here.
    if (c < QLatin1Char('a') || c > QLatin1Char('z'))
        return std::nullopt;
    return c;
}

std::optional<QString> USANSIKeyboard::specialKeyName(qint64 keyCode)
{
    for (const auto& [code, name] : kNames) {
        if (code == keyCode)
            return QString::fromUtf16(name);
    }
    return std::nullopt;
}

// The codes form one unbroken range, so two comparisons are enough: 54 and 63 are modifiers, 53
// and 64 are not.
bool USANSIKeyboard::isModifierKey(qint64 keyCode)
{
    // Right Ctrl 54, Ctrl 55, Shift 56, Caps Lock 57, Alt 58, Super 59, right Shift 60, right Alt 61,
    // right Super 62, Fn 63.
    return keyCode >= 54 && keyCode <= 63;
}

} // namespace chordwell
