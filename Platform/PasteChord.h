#pragma once

#include <QString>

#include <optional>

namespace platform {

// The keys that make the focused application paste, chosen by its window class: terminals take
// Ctrl+V as a literal control character, so they get the chord they paste with.
struct PasteChord {
    enum class Keys { controlV, controlShiftV, shiftInsert };

    Keys keys = Keys::controlV;
    // xterm and its kin paste the PRIMARY selection on Shift+Insert, not the clipboard.
    bool pastesPrimarySelection = false;

    // Compared without regard to letter case; no class (or an unknown one) gives Ctrl+V.
    static PasteChord forWindowClass(const std::optional<QString>& windowClass);

    friend bool operator==(const PasteChord&, const PasteChord&) = default;
};

} // namespace platform
