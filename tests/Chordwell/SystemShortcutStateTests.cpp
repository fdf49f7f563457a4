#include "Chordwell/KeyCodes.h"
#include "Chordwell/SystemShortcutState.h"

#include <QVariantList>

#include "TestShortcuts.h"

#include <gtest/gtest.h>

using namespace chordwell;
using Scope = SystemShortcutState::Scope;
using Ownership = SystemShortcutState::Ownership;
using chordwell::Modifier::ctrl;
using chordwell::Modifier::super;
using chordwell::Modifier::alt;
using chordwell::Modifier::shift;

namespace {

QVariantMap entry(const QVariant& enabled, QVariantList parameters)
{
    QVariantMap map;
    if (enabled.isValid())
        map[QStringLiteral("enabled")] = enabled;
    map[QStringLiteral("value")] = QVariantMap{{QStringLiteral("parameters"), parameters}};
    return map;
}

} // namespace

TEST(SystemShortcuts, LiveHasNoTableToReadSoTheCuratedRowsAnswer)
{
    const SystemShortcutState state = SystemShortcutState::live();
    EXPECT_FALSE(state.isLiveReadAvailable());
    EXPECT_EQ(state.ownership(key(Key::tab, alt), Scope::systemWideOnly), (Ownership{QStringLiteral("Switch windows"), true}));
    EXPECT_EQ(state.ownership(key(Key::tab, alt), Scope::all), (Ownership{QStringLiteral("Switch windows"), true}));
    EXPECT_FALSE(state.ownership(key(Key::c, ctrl), Scope::systemWideOnly));
    EXPECT_EQ(state.ownership(key(Key::c, ctrl), Scope::all), (Ownership{QStringLiteral("Copy"), false}));
    EXPECT_EQ(state.owner(key(Key::l, super | Modifier::capsLock | Modifier::function), Scope::systemWideOnly),
              QStringLiteral("Lock screen"));
    EXPECT_FALSE(state.ownership(key(-1, ctrl), Scope::all));
}

TEST(SystemShortcuts, TheTableHoldsThisDesktopsCombinationsOnly)
{
    // Ctrl+Shift+3, Ctrl+Space and Ctrl+H mean nothing to a Linux desktop; Ctrl+Alt+Left and
    // Super+Up do.
    const SystemShortcutState state = SystemShortcutState::live();
    for (const CustomKeyboardShortcut& free : {key(Key::digit3, shift | ctrl), key(Key::space, ctrl), key(Key::h, ctrl),
                                               key(Key::tab, ctrl), key(Key::upArrow, ctrl)})
        EXPECT_FALSE(state.ownership(free, Scope::all)) << free.resolvedDisplayName().toStdString();
    EXPECT_EQ(state.owner(key(Key::leftArrow, ctrl | alt), Scope::systemWideOnly), QStringLiteral("Move left a workspace"));
    EXPECT_EQ(state.owner(key(Key::upArrow, super), Scope::systemWideOnly), QStringLiteral("Maximize window"));
    EXPECT_EQ(state.owner(key(Key::f4, alt), Scope::systemWideOnly), QStringLiteral("Close window"));
}

TEST(SystemShortcuts, StubbedTablesAreParsedEntryByEntry)
{
    QVariantMap table;
    table[QStringLiteral("118")] = entry(true, {65535, 18, qlonglong(super | Modifier::function)});
    table[QStringLiteral("999")] = entry(1, {108, 37, qlonglong(alt | ctrl)});
    table[QStringLiteral("+28")] = entry(true, {51, 20, qlonglong(shift | ctrl)});
    table[QStringLiteral("abc")] = entry(true, {0, 1, 0});
    table[QStringLiteral("30")] = entry(false, {0, 2, 0});
    table[QStringLiteral("31")] = entry(QVariant(), {0, 3, 0});
    table[QStringLiteral("32")] = entry(true, {0, 4});
    table[QStringLiteral("33")] = entry(true, {0, 65535, 0});
    table[QStringLiteral("34")] = entry(true, {0, -4, 0});
    table[QStringLiteral("35")] = entry(true, {0, QStringLiteral("5"), 0});
    table[QStringLiteral("36")] = QStringLiteral("not a dictionary");

    const SystemShortcutState state = SystemShortcutState::stubbed(table);
    ASSERT_TRUE(state.isLiveReadAvailable());
    EXPECT_EQ(state.liveBindings()->size(), 3u);
    EXPECT_EQ(state.ownership(key(18, super), Scope::systemWideOnly), (Ownership{QStringLiteral("Switch to Desktop 1"), true}));
    EXPECT_EQ(state.owner(key(37, alt | ctrl), Scope::systemWideOnly), QStringLiteral("a desktop system shortcut"));
    EXPECT_EQ(state.owner(key(20, shift | ctrl), Scope::all), QStringLiteral("Save a screenshot of the screen"));
    // Live bindings add owners; the table still answers for the rest, with its own flag.
    EXPECT_EQ(state.ownership(key(8, ctrl), Scope::all), (Ownership{QStringLiteral("Copy"), false}));

    const SystemShortcutState empty = SystemShortcutState::stubbed({});
    EXPECT_TRUE(empty.isLiveReadAvailable());
    EXPECT_TRUE(empty.liveBindings()->empty());
    EXPECT_EQ(empty.owner(key(Key::tab, alt), Scope::systemWideOnly), QStringLiteral("Switch windows"));
}

TEST(SystemShortcuts, SymbolicHotkeyNames)
{
    EXPECT_EQ(SystemShortcutState::nameForSymbolicHotkeyID(64), "Desktop search");
    EXPECT_EQ(SystemShortcutState::nameForSymbolicHotkeyID(163), "Switch to Desktop 46");
    EXPECT_EQ(SystemShortcutState::nameForSymbolicHotkeyID(164), "a desktop system shortcut");
    EXPECT_EQ(SystemShortcutState::nameForSymbolicHotkeyID(36), "Show Desktop");
}
