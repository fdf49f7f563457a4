// The global hot key and the overlay's shortcuts as the delegate wires them.
#include "AppTestSupport.h"

#include "Chordwell/KeyEventValue.h"

#include <gtest/gtest.h>

using namespace apptest;
using namespace chordwell;

namespace {

// Checks how the delegate connects the global hot key and the overlay's shortcuts with the stored
// settings. Shell records the calls and plays the hot key system: live shows what is registered,
// and press acts as the key. Where the global combination is to be reserved locally, setupHotKey
// runs before setupLocalShortcuts, because without a global binder nothing is reserved; later
// changes are passed on with syncReservedGlobalHotkey. Stored bindings are written before the
// delegate is made, so it meets them as an earlier run would have left them.
constexpr quint32 kToggleID = 1;
// The display name can stay empty because equality does not look at it.
const CustomKeyboardShortcut kSuperShiftV(9, Modifier::super | Modifier::shift, {});

} // namespace

TEST(ShortcutWiring, TheHotKeyTogglesTheOverlayOnTheNextTurnOfTheLoop)
{
    Shell shell;
    auto delegate = shell.makeDelegate();
    delegate->setupHotKey();
    ASSERT_TRUE(shell.hotKeys->isRegistered(kToggleID));
    EXPECT_EQ(shell.hotKeys->live[kToggleID].first, kSuperShiftV);

    shell.hotKeys->press(kToggleID);
    EXPECT_TRUE(shell.calls.isEmpty());
    spinEventLoop();
    EXPECT_EQ(shell.calls, QStringList{"toggleOverlay"});

    // Quitting lifts it.
    delegate->applicationWillTerminate();
    EXPECT_FALSE(shell.hotKeys->isRegistered(kToggleID));
}

TEST(ShortcutWiring, AStoredHotKeyBelowTheModifierFloorFallsBackToTheDefault)
{
    Shell shell;
    {
        // The inner scope ends this store before the delegate exists, so the binding reaches the
        // delegate through the settings alone.
        ShortcutStore<GlobalHotkeyAction> store(QStringLiteral("Tovan.GlobalHotkey"), shell.settings);
        for (ModifierFlags modifiers : {ModifierFlags(0), Modifier::shift})
            store.setShortcut(CustomKeyboardShortcut::withUSDisplayName(9, modifiers), GlobalHotkeyAction::toggleOverlay);
    }
    auto delegate = shell.makeDelegate();
    delegate->setupHotKey();
    ASSERT_TRUE(shell.hotKeys->isRegistered(kToggleID));
    EXPECT_EQ(shell.hotKeys->live[kToggleID].first, kSuperShiftV);
    // live shows only the final state. The call log also rules out that the weak combination was
    // registered first and replaced afterwards.
    for (const auto& call : shell.hotKeys->calls)
        EXPECT_FALSE(call.what == std::string("register") && call.shortcut == CustomKeyboardShortcut(9, Modifier::shift, {}));
    // The fallback is what the settings show from now on.
    ShortcutStore<GlobalHotkeyAction> reread(QStringLiteral("Tovan.GlobalHotkey"), shell.settings);
    // Read through a new store, so the value comes from the settings and not from what the
    // delegate holds in memory.
    EXPECT_EQ(reread.shortcut(GlobalHotkeyAction::toggleOverlay), kSuperShiftV);

    // Unbound stays unbound: no key is taken.
    Shell unbound;
    ShortcutStore<GlobalHotkeyAction>(QStringLiteral("Tovan.GlobalHotkey"), unbound.settings)
        .setShortcut(CustomKeyboardShortcut::none(), GlobalHotkeyAction::toggleOverlay);
    auto second = unbound.makeDelegate();
    second->setupHotKey();
    // An empty binding is a valid choice, unlike a combination below the floor, so it does not
    // bring back the default.
    EXPECT_TRUE(unbound.hotKeys->live.empty());
}

TEST(ShortcutWiring, TheLocalBinderReservesTheGlobalCombination)
{
    Shell shell;
    auto delegate = shell.makeDelegate();
    delegate->setupHotKey();
    delegate->setupLocalShortcuts();
    auto& local = *delegate->localShortcutBinder();
    auto& global = *delegate->hotkeyBinder();
    const CustomKeyboardShortcut ctrlAltV(9, Modifier::ctrl | Modifier::alt, QStringLiteral("Ctrl+Alt+V"));

    EXPECT_FALSE(local.commit(kSuperShiftV, TovanShortcutAction::addTag));
    // Checked before it is dereferenced in the next line. The conflict carries the title of the
    // global action that holds the combination.
    ASSERT_TRUE(local.lastRejection());
    EXPECT_EQ(local.lastRejection()->conflict, ShortcutConflict::reservedFor(QStringLiteral("Show clipboard history")));

    // A new global combination is reserved once synced; the old one becomes free.
    ASSERT_TRUE(global.commit(ctrlAltV, GlobalHotkeyAction::toggleOverlay));
    delegate->syncReservedGlobalHotkey();
    // Refused now, while kSuperShiftV, refused above, is accepted: the sync replaces the reserved
    // combination and does not add to it.
    EXPECT_FALSE(local.commit(ctrlAltV, TovanShortcutAction::addTag));
    EXPECT_TRUE(local.commit(kSuperShiftV, TovanShortcutAction::addTag));

    // Unbound: nothing reserved.
    ASSERT_TRUE(global.commit(CustomKeyboardShortcut::none(), GlobalHotkeyAction::toggleOverlay));
    delegate->syncReservedGlobalHotkey();
    EXPECT_TRUE(local.policy().reserved.empty());
    // The same commit was refused while ctrlAltV was the global combination; with nothing reserved
    // it goes through.
    EXPECT_TRUE(local.commit(ctrlAltV, TovanShortcutAction::addTag));
}

TEST(ShortcutWiring, TheLocalEngineAnswersHeldKeysAndTheMigrationsRanOnce)
{
    Shell shell;
    {
        // 12 with super is the old default, so finding 12 with alt further down shows that
        // setupLocalShortcuts ran the migrations over these settings.
        ShortcutStore<TovanShortcutAction> legacy(QStringLiteral("Tovan.localShortcuts"), shell.settings);
        legacy.setShortcut(CustomKeyboardShortcut::withUSDisplayName(12, Modifier::super), TovanShortcutAction::addToQueue);
    }
    auto delegate = shell.makeDelegate();
    delegate->setupLocalShortcuts();
    EXPECT_TRUE(shell.settings.boolValue(QStringLiteral("Tovan.migration.addToQueueOptionQ")));
    EXPECT_TRUE(shell.settings.boolValue(QStringLiteral("Tovan.migration.numberRowSchemeV2")));
    EXPECT_EQ(delegate->localShortcutStore()->shortcut(TovanShortcutAction::addToQueue),
              CustomKeyboardShortcut(12, Modifier::alt, {}));

    // Without a global binder nothing is reserved.
    EXPECT_TRUE(delegate->localShortcutBinder()->policy().reserved.empty());

    KeyEventValue altQ{KeyEventValue::Type::keyDown, 12, Modifier::alt, QStringLiteral("q"), false};
    auto& engine = *delegate->localShortcutEngine();
    EXPECT_EQ(engine.actionFor(altQ), TovanShortcutAction::addToQueue);
    // Only the repeat mark differs from the event before, so a key held down gives the same action
    // again and is not dropped.
    altQ.isRepeat = true;
    EXPECT_EQ(engine.actionFor(altQ), TovanShortcutAction::addToQueue);
}

TEST(ShortcutWiring, ResigningActiveFinishesAGlobalRecording)
{
    Shell shell;
    auto delegate = shell.makeDelegate();
    delegate->setupHotKey();
    delegate->hotkeyBinder()->beginRecording();
    // The hot key is lifted while a combination is being recorded. If the app went to the
    // background and the recording stayed open, nothing could toggle the overlay, so resigning has
    // to end the recording and register the key again.
    EXPECT_FALSE(shell.hotKeys->isRegistered(kToggleID));
    delegate->applicationDidResignActive();
    EXPECT_FALSE(delegate->hotkeyBinder()->isRecording());
    EXPECT_TRUE(shell.hotKeys->isRegistered(kToggleID));
}
