/*
 * Builds the table of fixed keys anew on each call, with the key texts made from key codes and
 * modifiers rather than written out by hand.
 */
#include "Marbletab/Views/Settings/KeyboardFixedKeys.h"

#include "Chordwell/CustomKeyboardShortcut.h"
#include "Chordwell/KeyCodes.h"
#include "Chordwell/KeyText.h"

#include <QStringList>

#include <initializer_list>
#include <utility>

using namespace chordwell;

namespace {

// Joins the chord texts with one space in the order given, so the up and down arrows with shift
// become two texts side by side.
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
    // The order here is the order of the rows on the tab. A modifier value of 0 means the bare
    // key.
    return {
        {QStringLiteral("Move selection"), keys({{Key::upArrow, 0}, {Key::downArrow, 0}})},
        {QStringLiteral("Extend selection"), keys({{Key::upArrow, shift}, {Key::downArrow, shift}})},
        {QStringLiteral("Jump to top / bottom"), keys({{Key::home, 0}, {Key::end, 0}})},
        {QStringLiteral("Paste selected"), keys({{Key::returnKey, 0}})},
        {QStringLiteral("Copy without pasting"), keys({{Key::returnKey, alt}})},
        {QStringLiteral("Toggle search / list"), keys({{Key::tab, 0}})},
        {QStringLiteral("Clear search, then close"), keys({{Key::escape, 0}})},
        {QStringLiteral("Preview"), keys({{Key::space, 0}})},
        {QStringLiteral("Focus search"), keys({{Key::slash, 0}})},
        {QStringLiteral("Toggle overlay chrome"), keys({{Key::slash, ctrl}})},
    };
}
