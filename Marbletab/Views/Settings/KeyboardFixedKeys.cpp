#include "Marbletab/Views/Settings/KeyboardFixedKeys.h"

#include "Chordwell/CustomKeyboardShortcut.h"
#include "Chordwell/KeyText.h"

#include <QStringList>

#include <initializer_list>
#include <utility>

using namespace chordwell;

namespace {

// Key codes by position: Return 36, Tab 48, Space 49, Esc 53, "/" 44, Home 115, End 119,
// Down 125, Up 126.
QString keys(std::initializer_list<std::pair<qint64, ModifierFlags>> chords)
{
    QStringList texts;
    for (const auto& [keyCode, modifiers] : chords)
        texts << keyText(keyCode, modifiers);
    return texts.join(u' ');
}

} // namespace

std::vector<KeyboardFixedKey> keyboardFixedKeys()
{
    using namespace Modifier;
    return {
        {QStringLiteral("Move selection"), keys({{126, 0}, {125, 0}})},
        {QStringLiteral("Extend selection"), keys({{126, shift}, {125, shift}})},
        {QStringLiteral("Jump to top / bottom"), keys({{115, 0}, {119, 0}})},
        {QStringLiteral("Paste selected"), keys({{36, 0}})},
        {QStringLiteral("Copy without pasting"), keys({{36, alt}})},
        {QStringLiteral("Toggle search / list"), keys({{48, 0}})},
        {QStringLiteral("Clear search, then close"), keys({{53, 0}})},
        {QStringLiteral("Preview"), keys({{49, 0}})},
        {QStringLiteral("Focus search"), keys({{44, 0}})},
        {QStringLiteral("Toggle overlay chrome"), keys({{44, ctrl}})},
    };
}
