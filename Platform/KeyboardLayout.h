#pragma once

#include <QString>

#include <memory>
#include <optional>

namespace platform {

// What the keys of a keyboard layout type, looked up by the virtual key codes of stored
// shortcuts (through KeyPositionTable). Backed by xkbcommon; any layout can be built from its
// XKB names without an X server, so display texts are testable on German, French or Russian
// keyboards.
class KeyboardLayout {
public:
    ~KeyboardLayout();
    KeyboardLayout(const KeyboardLayout&) = delete;
    KeyboardLayout& operator=(const KeyboardLayout&) = delete;

    // A layout compiled from XKB names (rules "evdev", model "pc105"), e.g. "de" or "fr";
    // nullptr when xkbcommon cannot compile it.
    static std::shared_ptr<KeyboardLayout> fromNames(const QString& layout, const QString& variant = {});
    // The X server's core keyboard in its current group, read over Qt's xcb connection;
    // nullptr on any other platform.
    static std::shared_ptr<KeyboardLayout> fromX11();

    // The layout in use: the injected one if set, else the X server's (re-read after the server
    // reports a new keymap or a group switch), else the US layout.
    static std::shared_ptr<const KeyboardLayout> current();
    // Injects a layout for current(); nullptr returns to the live one.
    static void setCurrent(std::shared_ptr<const KeyboardLayout> layout);

    // The text the key types with no modifier held, dead keys giving their spacing accent;
    // nullopt for an unknown key, a key that types nothing or only a control character.
    std::optional<QString> character(qint64 virtualKeyCode) const;
    // The text the key types with only Shift held or with nothing held.
    std::optional<QString> characters(qint64 virtualKeyCode, bool shift) const;

    // The XKB name of the active group ("German", "English (US)"), for logs.
    QString groupName() const;

private:
    struct Impl;
    explicit KeyboardLayout(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> d;
};

} // namespace platform
