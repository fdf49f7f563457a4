#pragma once

#include "Platform/PasteChord.h"

namespace platform {

// Synthetic key presses through XTest, into whatever window has the keyboard focus.
class KeyEventPoster {
public:
    KeyEventPoster() = delete;

    // The paste chord (Ctrl+V: Control_L down, v down, v up, Control_L up). Keycodes come from
    // the current keymap. Modifiers the user still holds are released first so they do not
    // travel along. False (nothing posted) without X, without XTest, or when a key has no keycode.
    static bool postPaste(PasteChord::Keys keys = PasteChord::Keys::controlV);
    // Return, with held modifiers released first.
    static bool postReturn();
};

} // namespace platform
