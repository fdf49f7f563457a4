/*
 * Looks a window class up in a fixed table of terminals and returns the chord that pastes there.
 * The table is built on the first call and shared by later ones; whatever it lacks falls back to a
 * default-built PasteChord.
 */
#include "Platform/PasteChord.h"

#include <QHash>

namespace platform {

PasteChord PasteChord::forWindowClass(const std::optional<QString>& windowClass)
{
    using enum Keys;
    // WM_CLASS classes, lower case.
    static const QHash<QString, PasteChord> terminals{
        {QStringLiteral("gnome-terminal"), {controlShiftV}},
        {QStringLiteral("gnome-terminal-server"), {controlShiftV}},
        {QStringLiteral("lxterminal"), {controlShiftV}},
        {QStringLiteral("konsole"), {controlShiftV}},
        {QStringLiteral("xfce4-terminal"), {controlShiftV}},
        {QStringLiteral("tilix"), {controlShiftV}},
        {QStringLiteral("com.gexperts.tilix"), {controlShiftV}},
        {QStringLiteral("terminator"), {controlShiftV}},
        {QStringLiteral("alacritty"), {controlShiftV}},
        {QStringLiteral("kitty"), {controlShiftV}},
        {QStringLiteral("org.wezfurlong.wezterm"), {controlShiftV}},
        {QStringLiteral("wezterm"), {controlShiftV}},
        {QStringLiteral("xterm"), {shiftInsert, true}},
        {QStringLiteral("uxterm"), {shiftInsert, true}},
        {QStringLiteral("urxvt"), {shiftInsert, true}},
        {QStringLiteral("rxvt"), {shiftInsert, true}},
        {QStringLiteral("st"), {shiftInsert, true}},
        {QStringLiteral("st-256color"), {shiftInsert, true}},
    };
    if (!windowClass)
        return {};
    // Only the argument is lowered, so a table key with a capital would never match. "XTerm"
    // becomes "xterm" and gives shiftInsert with pastesPrimarySelection true; "Firefox" finds
    // nothing and gives controlV with false.
    return terminals.value(windowClass->toLower(), PasteChord{});
}

} // namespace platform
