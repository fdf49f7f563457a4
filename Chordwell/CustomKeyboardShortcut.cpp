/*
 * Makes shortcut values from key events, key codes or stored JSON, and builds the text that shows
 * them. For a bound shortcut, resolvedDisplayName tries the US-ANSI letter, then the special key
 * name, then the layout's character, and falls back to the captured text. Every text with a key in
 * it is put together by shortcutText.
 */
#include "Chordwell/CustomKeyboardShortcut.h"

#include "Chordwell/USANSIKeyboard.h"
#include "Platform/KeyboardLayout.h"

#include <nlohmann/json.hpp>

namespace chordwell {

namespace {

// Upper case unless that changes the length (ß stays ß rather than becoming SS).
QString upperCasedKeepingLength(const QString& text)
{
    const QString upper = text.toUpper();
    return upper.size() == text.size() ? upper : text;
}

std::optional<QString> layoutCharacter(const platform::KeyboardLayout* layout, qint64 keyCode)
{
    // Codes outside 0 to 0xFFFF never reach the layout: a stored code of 70000 gives nullopt here.
    if (!layout || keyCode < 0 || keyCode > 0xFFFF)
        return std::nullopt;
    return layout->character(keyCode);
}

const platform::KeyboardLayout* usLayout()
{
    // Loaded on first use and kept until the program ends, so the raw pointer returned stays valid
    // for callers.
    static const std::shared_ptr<platform::KeyboardLayout> us = platform::KeyboardLayout::fromNames(QStringLiteral("us"));
    return us.get();
}

} // namespace

QString shortcutText(ModifierFlags modifiers, const QString& keyText)
{
    QString prefix = symbols(modifiers);
    // Without key text the trailing "+" goes: "Ctrl+Shift+" becomes "Ctrl+Shift". An empty prefix
    // has nothing to chop, hence the 0.
    if (keyText.isEmpty())
        return prefix.chopped(prefix.isEmpty() ? 0 : 1);
    return prefix + keyText;
}

CustomKeyboardShortcut CustomKeyboardShortcut::withUSDisplayName(qint64 keyCode, ModifierFlags modifiers)
{
    // The captured text starts empty and is also the fallback, so a key without US text, or a
    // negative code, ends with an empty name, not "None".
    CustomKeyboardShortcut shortcut(keyCode, modifiers, QString());
    shortcut.displayName = shortcut.resolvedDisplayName(usLayout());
    return shortcut;
}

qint64 CustomKeyboardShortcut::storedKeyCode(const KeyEventValue& event)
{
    // The typed letter wins over the position: on a German layout the key at position 16 types "z"
    // and is stored as 6, Key::z.
    if (auto letter = USANSIKeyboard::producedLetter(event)) {
        if (auto code = USANSIKeyboard::keyCode(QString(*letter)))
            return *code;
    }
    // Masking to 16 bits also keeps the result from being negative, so an event never yields an
    // unbound code.
    return event.keyCode & 0xFFFF;
}

QString CustomKeyboardShortcut::displayNameFor(const KeyEventValue& event)
{
    const qint64 code = storedKeyCode(event);
    if (auto name = USANSIKeyboard::specialKeyName(code))
        return shortcutText(event.modifiers, *name);
    const auto layout = platform::KeyboardLayout::current();
    const std::optional<QString> character = layoutCharacter(layout.get(), code);
    return shortcutText(event.modifiers, character ? upperCasedKeepingLength(*character) : QString());
}

CustomKeyboardShortcut CustomKeyboardShortcut::fromEvent(const KeyEventValue& event)
{
    // Equality compares modifiers whole, so extra bits must go: Ctrl with a keypad key arrives as
    // 0x300000 and is stored as 0x100000.
    return CustomKeyboardShortcut(storedKeyCode(event), event.modifiers & Modifier::shortcutMask,
                                  displayNameFor(event));
}

QString CustomKeyboardShortcut::resolvedDisplayName() const
{
    if (isUnbound())
        return displayName;
    const auto layout = platform::KeyboardLayout::current();
    return resolvedDisplayName(layout.get());
}

QString CustomKeyboardShortcut::resolvedDisplayName(const platform::KeyboardLayout* layout) const
{
    if (isUnbound())
        return displayName;
    QString keyText;
    // A letter's code stands for the letter, not the position, so the layout is not asked: code 6
    // shows "Z" even where that key types "y".
    if (auto letter = USANSIKeyboard::letter(keyCode)) {
        keyText = letter->toUpper();
    } else if (auto name = USANSIKeyboard::specialKeyName(keyCode)) {
        keyText = *name;
    } else if (auto character = layoutCharacter(layout, keyCode)) {
        keyText = upperCasedKeepingLength(*character);
    } else {
        return displayName;
    }
    // A layout may answer with an empty character; the captured text is then better than bare
    // modifiers.
    if (keyText.isEmpty())
        return displayName;
    return shortcutText(modifiers, keyText);
}

nlohmann::ordered_json CustomKeyboardShortcut::toJson() const
{
    // ordered_json keeps insertion order, so the keys are written in the order they are set below.
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["keyCode"] = keyCode;
    json["displayName"] = displayName.toStdString();
    json["modifiers"] = modifiers;
    return json;
}

std::optional<CustomKeyboardShortcut> CustomKeyboardShortcut::fromJson(const nlohmann::ordered_json& json,
                                                                        QString* error)
{
    auto fail = [error](const char* message) -> std::optional<CustomKeyboardShortcut> {
        if (error)
            *error = QString::fromUtf8(message);
        return std::nullopt;
    };
    if (!json.is_object())
        return fail("shortcut record is not an object");
    const auto keyCode = json.find("keyCode");
    const auto modifiers = json.find("modifiers");
    const auto displayName = json.find("displayName");
    if (keyCode == json.end() || modifiers == json.end() || displayName == json.end())
        return fail("shortcut record lacks keyCode, modifiers or displayName");
    // is_number_integer also accepts unsigned values. One above the qint64 maximum would turn
    // negative in the conversion and read as unbound, so it is refused.
    if (!keyCode->is_number_integer()
        || (keyCode->is_number_unsigned() && keyCode->get<quint64>() > quint64(std::numeric_limits<qint64>::max())))
        return fail("keyCode is not an integer");
    // The parser stores non-negative integers as unsigned, so 0 passes while -1 and 1.5 are
    // refused.
    if (!modifiers->is_number_unsigned())
        return fail("modifiers is not an unsigned integer");
    if (!displayName->is_string())
        return fail("displayName is not a string");
    return CustomKeyboardShortcut(keyCode->get<qint64>(), modifiers->get<quint64>(),
                                  QString::fromStdString(displayName->get<std::string>()));
}

} // namespace chordwell
