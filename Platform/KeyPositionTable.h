#pragma once

#include <QtGlobal>

#include <optional>

namespace platform {

// Maps X11 keycodes (evdev + 8, as every current X server and XWayland use) to the US-ANSI
// virtual key codes that stored shortcuts are made of, by key position, and back. Modifier keys
// map by role (Ctrl ↔ Command, Super ↔ Control, Alt ↔ Option).
class KeyPositionTable {
public:
    static std::optional<qint64> virtualKeyCode(quint32 x11Keycode);
    static std::optional<quint32> x11Keycode(qint64 virtualKeyCode);
};

} // namespace platform
