/*
 * Checks the rules a shortcut must pass before it is stored, the wording of refusals, and how the
 * binder, store and engine share state. The binder collects conflicts in a fixed order, reports
 * the first blocking one as its last rejection and leaves the store untouched; clashes that are
 * only advisory do not stop the commit. Writing to the store directly, or resetting an action,
 * skips these rules, and the tests use that to set up states a commit would refuse. The recording
 * flag set through the binder ends up in the engine.
 */
#include "Chordwell/ShortcutBinder.h"
#include "LayoutFixture.h"
#include "TestShortcuts.h"
#include "Marbletab/Models/TovanShortcutAction.h"

#include <QSignalSpy>
#include <QTemporaryDir>

using namespace chordwell;
using Local = TovanShortcutAction;
using Kind = ShortcutConflict::Kind;
using chordwell::Modifier::ctrl;
using chordwell::Modifier::super;
using chordwell::Modifier::alt;
using chordwell::Modifier::shift;

namespace {

constexpr qint64 K = 40, V = 9, C = 8;

// The store keeps a reference to the settings, and the engine and binder are built on the store,
// so the declaration order has to stay as it is.
class ShortcutBinderTest : public LayoutFixture {
protected:
    // Messages spell out key names, which depend on the layout; the base class puts the live
    // layout back after each test.
    void SetUp() override { useLayout("us"); }

    QTemporaryDir dir;
    platform::UserDefaults defaults{dir.filePath(QStringLiteral("settings.json"))};
    ShortcutStore<Local> store{QStringLiteral("Tovan.localShortcuts"), defaults};
    ShortcutEngine<Local> engine{store};
    ShortcutBinder<Local> binder{store, &engine, ShortcutPolicy::localAccelerator(), SystemShortcutState::live()};
};

} // namespace

TEST(ShortcutPolicies, FloorsReservationsAndPresets)
{
    for (const ShortcutPolicy& policy : {ShortcutPolicy::localAccelerator(), ShortcutPolicy::globalHotkey()}) {
        EXPECT_TRUE(policy.meetsFloor(key(K, alt)));
        EXPECT_TRUE(policy.meetsFloor(key(K, super | shift)));
        EXPECT_FALSE(policy.meetsFloor(key(K, 0)));
        // Shift does not count towards the floor: it passes only together with Super, Alt or Ctrl,
        // as two lines above.
        EXPECT_FALSE(policy.meetsFloor(key(K, shift)));
    }
    EXPECT_TRUE(ShortcutPolicy::unrestricted().meetsFloor(key(K, 0)));
    EXPECT_TRUE(ShortcutPolicy::unrestricted().reserved.empty());

    ShortcutPolicy policy = ShortcutPolicy::localAccelerator();
    // Both entries hold the same shortcut, and the lookup returns the first one.
    policy.reserved = {{key(V, shift | ctrl), QStringLiteral("Show clipboard history")},
                       {key(V, shift | ctrl), QStringLiteral("Second")}};
    EXPECT_EQ(policy.reservation(key(V, shift | ctrl))->name, "Show clipboard history");
    // Modifiers must match exactly: neither leaving out Shift nor adding Alt finds the reservation
    // for Ctrl+Shift+V.
    EXPECT_FALSE(policy.reservation(key(V, ctrl)));
    EXPECT_FALSE(policy.reservation(key(V, alt | shift | ctrl)));
    // The preset is handed out as a fresh value, so the reservations added to the copy above do
    // not show up in it.
    EXPECT_TRUE(ShortcutPolicy::localAccelerator().reserved.empty());
}

TEST(ShortcutConflictMessages, EveryCaseReadsWithLinuxNames)
{
    // This test does not use the fixture, so it sets the layout itself and must restore it on its
    // last line, or later tests would inherit it.
    platform::KeyboardLayout::setCurrent(platform::KeyboardLayout::fromNames(QStringLiteral("us")));
    const CustomKeyboardShortcut candidate = key(K, shift);
    const ModifierFlags floor = super | alt | ctrl;
    EXPECT_EQ(ShortcutConflict::missingModifier(floor).message(candidate), "Shift+K needs at least one of Super, Alt or Ctrl.");
    // With a single modifier in the floor, the "at least one of" wording is dropped.
    EXPECT_EQ(ShortcutConflict::missingModifier(ctrl).message(candidate), "Shift+K needs Ctrl.");
    // Caps Lock is not a modifier the message can ask for, so a general refusal is given instead.
    EXPECT_EQ(ShortcutConflict::missingModifier(Modifier::capsLock).message(candidate), "Shift+K is not allowed here.");
    EXPECT_EQ(ShortcutConflict::usedByAction(QStringLiteral("Add tag")).message(candidate),
              "Shift+K is already used by \u201CAdd tag.\u201D");
    EXPECT_EQ(ShortcutConflict::reservedFor(QStringLiteral("Show clipboard history")).message(candidate),
              "Shift+K is reserved for \u201CShow clipboard history.\u201D");
    EXPECT_EQ(ShortcutConflict::system(QStringLiteral("a desktop system shortcut"), true).message(candidate),
              "Shift+K is used by a desktop system shortcut.");
    EXPECT_EQ(ShortcutConflict::system(QStringLiteral("Copy"), false).message(candidate),
              "Shift+K is used by the desktop for \u201CCopy.\u201D");
    EXPECT_EQ(ShortcutConflict::system(QString(), false).message(candidate), "Shift+K is used by the desktop for \u201C.\u201D");
    // System clashes can be merely advisory; a reservation blocks.
    EXPECT_TRUE(ShortcutConflict::system(QString(), false).isAdvisoryOnly());
    EXPECT_FALSE(ShortcutConflict::reservedFor(QString()).isAdvisoryOnly());
    platform::KeyboardLayout::setCurrent(nullptr);
}

TEST_F(ShortcutBinderTest, ConflictsComeInRuleOrderAndTheFirstBlockingOneIsReported)
{
    ShortcutPolicy policy = binder.policy();
    policy.reserved = {{key(17, 0), QStringLiteral("Reserved T")}};
    binder.setPolicy(policy);
    store.setShortcut(key(17, 0), Local::addTag); // stored data may break the rules
    // One candidate breaks three rules at once: it has no modifier, it is reserved, and another
    // action holds it.
    const std::vector<ShortcutConflict> all = binder.conflicts(Local::quickLook, key(17, 0));
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].kind, Kind::missingModifier);
    EXPECT_EQ(all[1], ShortcutConflict::reservedFor(QStringLiteral("Reserved T")));
    EXPECT_EQ(all[2], ShortcutConflict::usedByAction(QStringLiteral("Add tag")));

    EXPECT_FALSE(binder.commit(key(17, 0), Local::quickLook));
    ASSERT_TRUE(binder.lastRejection());
    // Of the three conflicts only the first is reported, and quickLook keeps its shortcut.
    EXPECT_EQ(binder.lastRejection()->message(), "T needs at least one of Super, Alt or Ctrl.");
    EXPECT_EQ(binder.lastRejection()->actionDisplayName, "Preview");
    EXPECT_EQ(store.shortcut(Local::quickLook), key(16, ctrl));
}

TEST_F(ShortcutBinderTest, RefusalsNameTheHolderOrTheReservationAndAreClearedAsDocumented)
{
    QSignalSpy changed(&binder, &ObservableObject::changed);
    EXPECT_FALSE(binder.commit(key(6, ctrl), Local::quickLook));
    EXPECT_EQ(binder.rejection(Local::quickLook)->message(), "Ctrl+Z is already used by \u201CUndo delete.\u201D");
    EXPECT_FALSE(binder.rejection(Local::addTag));
    // One refused commit publishes one change.
    EXPECT_EQ(changed.count(), 1);
    // An action's own shortcut is no conflict with itself, so committing it again succeeds and
    // clears the rejection.
    EXPECT_TRUE(binder.commit(key(6, ctrl), Local::undoDelete)); // only itself holds it
    EXPECT_FALSE(binder.lastRejection());

    ShortcutPolicy policy = binder.policy();
    policy.reserved = {{key(V, super | shift), QStringLiteral("Show clipboard history")}};
    binder.setPolicy(policy);
    EXPECT_FALSE(binder.commit(key(V, super | shift), Local::addTag));
    EXPECT_EQ(binder.lastRejection()->message(), "Super+Shift+V is reserved for \u201CShow clipboard history.\u201D");
    binder.onRecordingChange(false);
    EXPECT_TRUE(binder.lastRejection()); // stopping keeps the reason on screen
    binder.onRecordingChange(true);
    // The binder was given a pointer to this engine and passes the recording flag on, so shortcuts
    // do not fire while one is being recorded.
    EXPECT_TRUE(engine.isRecording);
    EXPECT_FALSE(binder.lastRejection());
    binder.onRecordingChange(false);
    EXPECT_FALSE(engine.isRecording);

    // Refused for its missing modifier, just to have a rejection that reset can clear. The same
    // commit is repeated below for resetAll.
    EXPECT_FALSE(binder.commit(key(K, 0), Local::addTag));
    binder.reset(Local::quickLook);
    EXPECT_FALSE(binder.lastRejection());
    EXPECT_FALSE(binder.commit(key(K, 0), Local::addTag));
    binder.resetAll();
    EXPECT_FALSE(binder.lastRejection());
}

TEST_F(ShortcutBinderTest, AdvisoryClashesAreStoredAndUnbindingAlwaysSucceeds)
{
    // A second binder on the same store, without an engine and with the global policy, so that one
    // stored shortcut can be judged by two policies.
    ShortcutBinder<Local> strict(store, nullptr, ShortcutPolicy::globalHotkey(), SystemShortcutState::live());
    // Emptied first because a shortcut held by another action blocks the commit, while the
    // desktop's own Copy is only advisory.
    store.setShortcut(CustomKeyboardShortcut::none(), Local::copyOnly);
    EXPECT_TRUE(strict.commit(key(C, ctrl), Local::addTag));
    EXPECT_EQ(strict.advisories(Local::addTag), std::vector<ShortcutConflict>{ShortcutConflict::system(QStringLiteral("Copy"), false)});
    // The local policy counts only system-wide owners.
    EXPECT_TRUE(binder.advisories(Local::addTag).empty());

    // A negative key code counts as unbound and is stored in its normal form: -5 comes back as -1
    // with the name "None". No floor is applied, although it has no modifiers.
    EXPECT_TRUE(binder.commit(key(-5, 0), Local::addTag));
    EXPECT_EQ(store.shortcut(Local::addTag).keyCode, -1);
    EXPECT_EQ(store.shortcut(Local::addTag).displayName, "None");
    EXPECT_TRUE(binder.conflicts(Local::addTag, CustomKeyboardShortcut::none()).empty());
}

TEST_F(ShortcutBinderTest, ResetStoresTheDefaultEvenWhenTakenAndBindingsCommit)
{
    store.setShortcut(CustomKeyboardShortcut::none(), Local::undoDelete);
    EXPECT_TRUE(binder.commit(key(6, ctrl), Local::quickLook));
    // quickLook has just taken Ctrl+Z, yet the reset gives it back to undoDelete as well, so two
    // actions now share it.
    binder.reset(Local::undoDelete);
    EXPECT_EQ(store.shortcut(Local::undoDelete), key(6, ctrl));

    Binding<CustomKeyboardShortcut> binding = binder.binding(Local::addTag);
    EXPECT_EQ(binding.get(), key(17, ctrl));
    binding.set(key(K, alt | ctrl));
    EXPECT_EQ(store.shortcut(Local::addTag), key(K, alt | ctrl));
    binding.set(key(K, 0)); // refused, result dropped
    // Reading goes to the store, so after the refused set it still returns the last accepted
    // value, and the reason is found only in the binder's rejection.
    EXPECT_EQ(binding.get(), key(K, alt | ctrl));
    EXPECT_TRUE(binder.rejection(Local::addTag));
}
