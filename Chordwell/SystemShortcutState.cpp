/*
 * Answers whether a key combination is already taken by the desktop or by a common application
 * command, using a fixed table. ownership does the lookup and owner reduces its result to the
 * name. The class holds no data of its own, so all instances give the same answers.
 */
#include "Chordwell/SystemShortcutState.h"

#include "Chordwell/KeyCodes.h"

namespace chordwell {

namespace {

using M = ModifierFlags;
constexpr M kAlt = Modifier::alt, kSuper = Modifier::super, kCtrl = Modifier::ctrl;

} // namespace

// The table is built on the first call and lives until the program ends, so the returned reference
// stays valid. The last field of an entry separates desktop-wide combinations (true) from those
// that applications handle themselves (false).
const std::vector<SystemShortcutState::CuratedEntry>& SystemShortcutState::curated() const
{
    // What X11 desktops (GNOME, KDE Plasma, Xfce, Openbox) bind out of the box, then the keys
    // every application answers the same way.
    static const std::vector<CuratedEntry> table = {
        {Key::tab, kAlt, QStringLiteral("Switch windows"), true},
        {Key::f4, kAlt, QStringLiteral("Close window"), true},
        {Key::f2, kAlt, QStringLiteral("Run a command"), true},
        {Key::space, kAlt, QStringLiteral("Window menu"), true},
        {Key::l, kSuper, QStringLiteral("Lock screen"), true},
        {Key::deleteKey, kCtrl | kAlt, QStringLiteral("Log out"), true},
        {Key::leftArrow, kCtrl | kAlt, QStringLiteral("Move left a workspace"), true},
        {Key::rightArrow, kCtrl | kAlt, QStringLiteral("Move right a workspace"), true},
        {Key::upArrow, kSuper, QStringLiteral("Maximize window"), true},
        {Key::downArrow, kSuper, QStringLiteral("Restore window"), true},
        {Key::leftArrow, kSuper, QStringLiteral("View split on left"), true},
        {Key::rightArrow, kSuper, QStringLiteral("View split on right"), true},
        {Key::q, kCtrl, QStringLiteral("Quit"), false},
        {Key::w, kCtrl, QStringLiteral("Close window"), false},
        {Key::c, kCtrl, QStringLiteral("Copy"), false},
        {Key::v, kCtrl, QStringLiteral("Paste"), false},
        {Key::x, kCtrl, QStringLiteral("Cut"), false},
        {Key::z, kCtrl, QStringLiteral("Undo"), false},
        {Key::a, kCtrl, QStringLiteral("Select all"), false},
    };
    return table;
}

SystemShortcutState SystemShortcutState::live()
{
    return SystemShortcutState();
}

std::optional<SystemShortcutState::Ownership> SystemShortcutState::ownership(const CustomKeyboardShortcut& shortcut,
                                                                             Scope scope) const
{
    if (shortcut.isUnbound())
        return std::nullopt;
    // Modifiers are compared for equality, so bits outside the shortcut mask are dropped first; a
    // stray one would otherwise prevent a match.
    const ModifierFlags modifiers = shortcut.modifiers & Modifier::shortcutMask;
    // The first matching entry wins, and the scope filters before the keys are compared. Ctrl+C
    // with Scope::all gives "Copy" with systemWide false; with systemWideOnly that entry is
    // skipped and the result is nullopt. Alt+Tab is found under both scopes.
    for (const CuratedEntry& entry : curated()) {
        if ((scope == Scope::all || entry.systemWide) && entry.keyCode == shortcut.keyCode
            && entry.modifiers == modifiers)
            return Ownership{entry.name, entry.systemWide};
    }
    return std::nullopt;
}

std::optional<QString> SystemShortcutState::owner(const CustomKeyboardShortcut& shortcut, Scope scope) const
{
    if (auto found = ownership(shortcut, scope))
        return found->name;
    return std::nullopt;
}

} // namespace chordwell
