#include "Chordwell/USANSIKeyboard.h"

#include <QHash>

#include <array>
#include <utility>

namespace chordwell {

namespace {

constexpr std::array<std::pair<qint64, char>, 26> kLetters = {{
    {0, 'a'}, {1, 's'}, {2, 'd'}, {3, 'f'}, {4, 'h'}, {5, 'g'}, {6, 'z'}, {7, 'x'}, {8, 'c'},
    {9, 'v'}, {11, 'b'}, {12, 'q'}, {13, 'w'}, {14, 'e'}, {15, 'r'}, {16, 'y'}, {17, 't'},
    {31, 'o'}, {32, 'u'}, {34, 'i'}, {35, 'p'}, {37, 'l'}, {38, 'j'}, {40, 'k'}, {45, 'n'},
    {46, 'm'},
}};

// The names printed on the keys of a PC keyboard; symbols such as ⌫ or ↩ mean nothing there.
constexpr std::array<std::pair<qint64, const char16_t*>, 36> kNames = {{
    {36, u"Return"}, {48, u"Tab"}, {49, u"Space"}, {51, u"Backspace"}, {53, u"Esc"},
    {76, u"Enter"}, {115, u"Home"}, {119, u"End"}, {116, u"Page Up"}, {121, u"Page Down"},
    {117, u"Delete"}, {114, u"Insert"},
    {123, u"Left"}, {124, u"Right"}, {125, u"Down"}, {126, u"Up"},
    {122, u"F1"}, {120, u"F2"}, {99, u"F3"}, {118, u"F4"}, {96, u"F5"}, {97, u"F6"},
    {98, u"F7"}, {100, u"F8"}, {101, u"F9"}, {109, u"F10"}, {103, u"F11"}, {111, u"F12"},
    {105, u"F13"}, {107, u"F14"}, {113, u"F15"}, {106, u"F16"}, {64, u"F17"}, {79, u"F18"},
    {80, u"F19"}, {90, u"F20"},
}};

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
    const QString lower = letter.toLower();
    if (lower.size() != 1)
        return std::nullopt;
    auto it = keyCodesByLetter().constFind(lower.at(0));
    if (it == keyCodesByLetter().constEnd())
        return std::nullopt;
    return *it;
}

std::optional<QChar> USANSIKeyboard::producedLetter(const KeyEventValue& event)
{
    if (!event.charactersIgnoringModifiers)
        return std::nullopt;
    const QString lower = event.charactersIgnoringModifiers->toLower();
    if (lower.size() != 1)
        return std::nullopt;
    const QChar c = lower.at(0);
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

bool USANSIKeyboard::isModifierKey(qint64 keyCode)
{
    // Right Command 54, Command 55, Shift 56, Caps Lock 57, Option 58, Control 59, right Shift 60,
    // right Option 61, right Control 62, Function 63.
    return keyCode >= 54 && keyCode <= 63;
}

} // namespace chordwell
