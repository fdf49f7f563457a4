#pragma once

#include "Chordwell/KeyEventValue.h"
#include "Chordwell/ShortcutStore.h"
#include "Chordwell/USANSIKeyboard.h"

#include <optional>

namespace chordwell {

// Which action a key-down triggers under a store's shortcuts. Letter shortcuts match the letter
// typed (so Ctrl+Z follows Z on any layout that types ASCII letters); every other shortcut
// matches the physical key.
template <ShortcutAction A>
class ShortcutEngine {
public:
    explicit ShortcutEngine(ShortcutStore<A>& store)
        : store_(store)
    {
    }

    ShortcutStore<A>& store() const { return store_; }

    bool isRecording = false;
    bool ignoresKeyRepeat = true;

    // Entries are tried in the action set's order; callers do not rely on which of several
    // matching entries wins.
    std::optional<A> actionFor(const KeyEventValue& event) const
    {
        if (isRecording)
            return std::nullopt;
        if (ignoresKeyRepeat && event.isRepeat)
            return std::nullopt;
        const ModifierFlags modifiers = event.modifiers & Modifier::shortcutMask;
        const std::optional<QChar> produced = USANSIKeyboard::producedLetter(event);
        const auto& shortcuts = store_.shortcuts();
        for (A action : ShortcutActionTraits<A>::allCases()) {
            auto it = shortcuts.find(action);
            if (it == shortcuts.end())
                continue;
            const CustomKeyboardShortcut& entry = it->second;
            if (entry.isUnbound() || entry.modifiers != modifiers)
                continue;
            const std::optional<QChar> letter = USANSIKeyboard::letter(entry.keyCode);
            const bool matches = (letter && produced) ? *letter == *produced : entry.keyCode == event.keyCode;
            if (matches)
                return action;
        }
        return std::nullopt;
    }

private:
    ShortcutStore<A>& store_;
};

} // namespace chordwell
