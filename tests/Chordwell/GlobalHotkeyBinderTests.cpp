/*
 * Checks how the binder keeps three things in step: the stored shortcut, the registration in the
 * registry and the last error. A commit passes the policy rules first, then is stored and, while
 * the binder is active, registered; a refusal by the registry puts the previous shortcut back in
 * both places. Handlers are set before activation, and recording takes the hot keys down until it
 * is finished. The fake registry's call log shows which requests were really made, its live map
 * what came of them.
 */
#include "Chordwell/GlobalHotkeyBinder.h"
#include "FakeHotKeys.h"
#include "Marbletab/Models/GlobalHotkeyAction.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include "TestShortcuts.h"

#include <gtest/gtest.h>

using namespace chordwell;
using Global = GlobalHotkeyAction;
using Kind = GlobalHotkeyError::Kind;
using chordwell::Modifier::ctrl;
using chordwell::Modifier::super;
using chordwell::Modifier::shift;

namespace {

const CustomKeyboardShortcut superShiftV = key(9, super | shift);
const CustomKeyboardShortcut ctrlShiftK = key(40, shift | ctrl);

// The members are built in the order they are declared and each leans on earlier ones: the
// settings file needs the directory, the store the settings, the binder the store and the
// registry. Reordering them would hand out references to objects not yet constructed.
class GlobalHotkeyBinderTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    platform::UserDefaults defaults{dir.filePath(QStringLiteral("settings.json"))};
    ShortcutStore<Global> store{QStringLiteral("Tovan.GlobalHotkey"), defaults};
    std::shared_ptr<FakeHotKeys> hotKeys = std::make_shared<FakeHotKeys>();
    GlobalHotkeyBinder<Global> binder{store, hotKeys, ShortcutPolicy::globalHotkey(), SystemShortcutState::live()};
    int fired = 0;

    void activateWithHandler()
    {
        binder.setHandler([this] { ++fired; }, Global::toggleOverlay);
        binder.activate();
    }
};

} // namespace

TEST_F(GlobalHotkeyBinderTest, ActivationRegistersTheStoredShortcutUnderIdOne)
{
    EXPECT_EQ(GlobalHotkeyBinder<Global>::hotKeyID(Global::toggleOverlay), 1u);
    binder.setHandler([this] { ++fired; }, Global::toggleOverlay);
    EXPECT_TRUE(hotKeys->live.empty()); // nothing before activate()
    QSignalSpy changed(&binder, &ObservableObject::changed);
    binder.activate();
    EXPECT_TRUE(binder.isActive());
    ASSERT_TRUE(hotKeys->isRegistered(1));
    // The settings file is new and nothing was committed, so this is the action's default
    // shortcut.
    EXPECT_EQ(hotKeys->live[1].first, superShiftV);
    hotKeys->press(1);
    EXPECT_EQ(fired, 1);

    binder.activate(); // registers again, publishes nothing new
    // The count covers both activations: two register calls are logged below, but only the first
    // activation changed the published state.
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(std::count_if(hotKeys->calls.begin(), hotKeys->calls.end(),
                            [](const FakeHotKeys::Call& c) { return std::string(c.what) == "register"; }),
              2);

    binder.deactivate();
    EXPECT_FALSE(binder.isActive());
    EXPECT_TRUE(hotKeys->live.empty());
}

TEST_F(GlobalHotkeyBinderTest, AServerRefusalRestoresAndReRegistersThePreviousShortcut)
{
    activateWithHandler();
    hotKeys->refused = {ctrlShiftK};
    EXPECT_FALSE(binder.commit(ctrlShiftK, Global::toggleOverlay));
    EXPECT_EQ(store.shortcut(Global::toggleOverlay), superShiftV);
    // A second store on the same settings shows that the old shortcut was also written back, not
    // just restored in the first store's memory.
    ShortcutStore<Global> reread(QStringLiteral("Tovan.GlobalHotkey"), defaults);
    EXPECT_EQ(reread.shortcut(Global::toggleOverlay), superShiftV);
    ASSERT_TRUE(binder.lastError());
    // The error carries the refused shortcut first and the one kept in its place second.
    EXPECT_EQ(*binder.lastError(), GlobalHotkeyError::rejectedByOS(ctrlShiftK, superShiftV));
    EXPECT_EQ(hotKeys->live[1].first, superShiftV);
    hotKeys->press(1);
    EXPECT_EQ(fired, 1);

    // A recording start clears the error.
    binder.beginRecording();
    EXPECT_FALSE(binder.lastError());
    EXPECT_TRUE(hotKeys->live.empty());
    binder.finishRecording();
    EXPECT_TRUE(hotKeys->isRegistered(1));
}

TEST_F(GlobalHotkeyBinderTest, ARefusalAfterAnUnboundShortcutKeepsItUnbound)
{
    activateWithHandler();
    EXPECT_TRUE(binder.commit(CustomKeyboardShortcut::none(), Global::toggleOverlay));
    EXPECT_FALSE(hotKeys->isRegistered(1));
    hotKeys->refused = {ctrlShiftK};
    // Clearing the log here leaves only the calls of the next commit to be counted.
    hotKeys->calls.clear();
    EXPECT_FALSE(binder.commit(ctrlShiftK, Global::toggleOverlay));
    EXPECT_TRUE(store.shortcut(Global::toggleOverlay).isUnbound());
    EXPECT_EQ(hotKeys->calls.size(), 1u); // the one refused attempt, nothing re-registered
    // Key code -1 marks an unbound shortcut, so the error says that nothing was kept.
    EXPECT_EQ(binder.lastError()->kept.keyCode, -1);
}

TEST_F(GlobalHotkeyBinderTest, RuleRefusalsNeverReachTheRegistry)
{
    activateWithHandler();
    hotKeys->calls.clear();
    // Shift alone does not satisfy the policy, so the commit ends before the registry is asked and
    // the log stays empty.
    EXPECT_FALSE(binder.commit(key(40, shift), Global::toggleOverlay));
    ASSERT_TRUE(binder.lastError());
    EXPECT_EQ(binder.lastError()->kind, Kind::refused);
    EXPECT_EQ(binder.lastError()->conflict.kind, ShortcutConflict::Kind::missingModifier);
    EXPECT_TRUE(hotKeys->calls.empty());
    EXPECT_EQ(store.shortcut(Global::toggleOverlay), superShiftV);

    // The global policy counts application-level clashes as advisories: stored anyway.
    EXPECT_TRUE(binder.commit(key(8, ctrl), Global::toggleOverlay));
    // A commit that succeeds also clears the error left by the refused one above.
    EXPECT_FALSE(binder.lastError());
    EXPECT_EQ(binder.advisories(Global::toggleOverlay).size(), 1u);
}

TEST_F(GlobalHotkeyBinderTest, InactiveCommitsStoreOnlyAndUnbindingUnregistersAlways)
{
    binder.setHandler([this] { ++fired; }, Global::toggleOverlay);
    EXPECT_TRUE(binder.commit(ctrlShiftK, Global::toggleOverlay));
    EXPECT_TRUE(hotKeys->live.empty());
    // Activation reads the store, so it picks up the shortcut committed while the binder was
    // inactive.
    binder.activate();
    EXPECT_EQ(hotKeys->live[1].first, ctrlShiftK);

    binder.deactivate();
    hotKeys->calls.clear();
    // Unbinding sends its unregister call even though the binder is inactive and nothing is live.
    EXPECT_TRUE(binder.commit(CustomKeyboardShortcut::none(), Global::toggleOverlay));
    ASSERT_EQ(hotKeys->calls.size(), 1u);
    EXPECT_STREQ(hotKeys->calls[0].what, "unregister");
    EXPECT_EQ(hotKeys->calls[0].id, 1u);
}

TEST_F(GlobalHotkeyBinderTest, RecordingLiftsHotKeysUntilFinished)
{
    binder.finishRecording(); // without a recording: nothing
    EXPECT_TRUE(hotKeys->calls.empty());

    activateWithHandler();
    binder.onRecordingChange(true);
    EXPECT_TRUE(binder.isRecording());
    EXPECT_TRUE(hotKeys->live.empty());
    binder.activate(); // marks active only
    EXPECT_TRUE(hotKeys->live.empty());
    // Replacing the handler during a recording must not register anything yet. Adding 10 instead
    // of 1 tells the handlers apart: one press afterwards gives exactly 10, so only the new one
    // ran.
    binder.setHandler([this] { fired += 10; }, Global::toggleOverlay);
    EXPECT_TRUE(hotKeys->live.empty());
    binder.onRecordingChange(false);
    // The second stop finds no recording and changes nothing.
    binder.onRecordingChange(false);
    EXPECT_FALSE(binder.isRecording());
    hotKeys->press(1);
    EXPECT_EQ(fired, 10);
}
