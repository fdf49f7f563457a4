/*
 * Asks the state returned by live() who holds a combination, and compares the answers with fixed
 * names of desktop and application shortcuts. ownership gives a name with a flag, owner the name
 * alone, and both take a scope. In these tests Scope::all also reports a combination such as
 * Ctrl+C, whose flag is false, while systemWideOnly reports nothing for it.
 */
#include "Chordwell/KeyCodes.h"
#include "Chordwell/SystemShortcutState.h"

#include "TestShortcuts.h"

#include <gtest/gtest.h>

using namespace chordwell;
using Scope = SystemShortcutState::Scope;
using Ownership = SystemShortcutState::Ownership;
using chordwell::Modifier::ctrl;
using chordwell::Modifier::super;
using chordwell::Modifier::alt;
using chordwell::Modifier::shift;

TEST(SystemShortcuts, LiveHasNoTableToReadSoTheCuratedRowsAnswer)
{
    const SystemShortcutState state = SystemShortcutState::live();
    EXPECT_EQ(state.ownership(key(Key::tab, alt), Scope::systemWideOnly), (Ownership{QStringLiteral("Switch windows"), true}));
    EXPECT_EQ(state.ownership(key(Key::tab, alt), Scope::all), (Ownership{QStringLiteral("Switch windows"), true}));
    EXPECT_FALSE(state.ownership(key(Key::c, ctrl), Scope::systemWideOnly));
    EXPECT_EQ(state.ownership(key(Key::c, ctrl), Scope::all), (Ownership{QStringLiteral("Copy"), false}));
    // Caps Lock and the function flag are left out of the match, so this still finds the row for
    // Super+L.
    EXPECT_EQ(state.owner(key(Key::l, super | Modifier::capsLock | Modifier::function), Scope::systemWideOnly),
              QStringLiteral("Lock screen"));
    EXPECT_FALSE(state.ownership(key(-1, ctrl), Scope::all));
}

TEST(SystemShortcuts, TheTableHoldsThisDesktopsCombinationsOnly)
{
    // Ctrl+Shift+3, Ctrl+Space and Ctrl+H mean nothing to a Linux desktop; Ctrl+Alt+Left and
    // Super+Up do.
    const SystemShortcutState state = SystemShortcutState::live();
    // Asked with the wider scope, so an empty answer rules out application shortcuts as well as
    // desktop ones.
    for (const CustomKeyboardShortcut& free : {key(Key::digit3, shift | ctrl), key(Key::space, ctrl), key(Key::h, ctrl),
                                               key(Key::tab, ctrl), key(Key::upArrow, ctrl)})
        EXPECT_FALSE(state.ownership(free, Scope::all)) << free.resolvedDisplayName().toStdString();
    EXPECT_EQ(state.owner(key(Key::leftArrow, ctrl | alt), Scope::systemWideOnly), QStringLiteral("Move left a workspace"));
    EXPECT_EQ(state.owner(key(Key::upArrow, super), Scope::systemWideOnly), QStringLiteral("Maximize window"));
    EXPECT_EQ(state.owner(key(Key::f4, alt), Scope::systemWideOnly), QStringLiteral("Close window"));
}
