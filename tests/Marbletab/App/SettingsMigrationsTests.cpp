// The one-shot settings migrations: each moves only what an earlier version left, once, and a
// second run after a crash between work and flag changes nothing.
#include "AppTestSupport.h"

#include "Marbletab/App/SettingsMigrations.h"

#include <gtest/gtest.h>

using namespace apptest;
using namespace chordwell;
using A = TovanShortcutAction;

namespace {

using Migration = void (*)(platform::UserDefaults&);

// Runs the settings migrations on defaults kept in a temporary file and compares what is stored
// before and after. contents copies all keys into a map, and runAcrossACrash uses two such copies
// to show that a repeat without the flag only puts the flag back. The migrations of plain keys go
// through a table of before and expected maps. The shortcut migrations also take a ShortcutStore
// over the same defaults; they are checked through the bindings it returns, or through the raw
// bytes where these cannot be parsed.
QVariantMap contents(const platform::UserDefaults& defaults)
{
    QVariantMap map;
    for (const QString& key : defaults.keys())
        map.insert(key, defaults.object(key));
    return map;
}

// Runs the migration twice: once with its flag removed afterwards (a crash before the flag was
// written), then for real. The second run must find nothing left to change.
QVariantMap runAcrossACrash(platform::UserDefaults& defaults, Migration migration, const QString& flag)
{
    migration(defaults);
    defaults.removeObject(flag);
    const QVariantMap afterCrash = contents(defaults);
    migration(defaults);
    QVariantMap after = contents(defaults);
    // take removes the flag from the map while checking it, so the rest can be compared with the
    // copy made when the flag was absent. A flag that was not written again gives an invalid
    // QVariant and fails here.
    EXPECT_EQ(after.take(flag), QVariant(true));
    EXPECT_EQ(after, afterCrash);
    return after;
}

} // namespace

TEST(SettingsMigrations, SeedOnlyWhatHoldsNoValueAndKeepLegacyKeys)
{
    // before is written into empty defaults, and expected is the whole content afterwards. A
    // legacy key that must survive is therefore listed in both.
    struct Case {
        const char* name;
        Migration migration;
        const char* flag;
        QVariantMap before;
        QVariantMap expected;  // besides the flag
    };
    const QString autoPaste = "autoPasteOnEnter", density = "panelDensity", compact = "compactMode";
    const QString width = "overlayWidth", height = "overlayHeight", vWidth = "overlayWidth.vertical",
                  vHeight = "overlayHeight.vertical";
    // A stored panelDensity wins over compactMode: "list" stays although compactMode is true. The
    // vertical size counts as a pair. With only overlayWidth 520 stored, overlayWidth.vertical
    // becomes 520 and no height appears; but where overlayHeight.vertical already holds 480, the
    // width of 520 is not copied either, so old and new sizes are not mixed.
    const Case cases[] = {
        {"auto-paste: no value gets true", SettingsMigrations::migrateAutoPasteDefaultIfNeeded,
         "didMigrateAutoPasteOnEnterDefault_v1", {}, {{autoPaste, true}}},
        {"auto-paste: an explicit false stays", SettingsMigrations::migrateAutoPasteDefaultIfNeeded,
         "didMigrateAutoPasteOnEnterDefault_v1", {{autoPaste, false}}, {{autoPaste, false}}},
        {"density: compactMode true", SettingsMigrations::migratePanelDensityIfNeeded, "didMigratePanelDensity_v1",
         {{compact, true}}, {{compact, true}, {density, "compact"}}},
        {"density: nothing stored", SettingsMigrations::migratePanelDensityIfNeeded, "didMigratePanelDensity_v1",
         {}, {{density, "full"}}},
        {"density: list stays", SettingsMigrations::migratePanelDensityIfNeeded, "didMigratePanelDensity_v1",
         {{density, "list"}, {compact, true}}, {{density, "list"}, {compact, true}}},
        {"size: legacy width only", SettingsMigrations::migrateOverlaySizeKeysIfNeeded, "didMigrateOverlaySizeKeys_v1",
         {{width, 520.0}}, {{width, 520.0}, {vWidth, 520.0}}},
        {"size: both legacy keys", SettingsMigrations::migrateOverlaySizeKeysIfNeeded, "didMigrateOverlaySizeKeys_v1",
         {{width, 520.0}, {height, qint64(700)}}, {{width, 520.0}, {height, qint64(700)}, {vWidth, 520.0}, {vHeight, qint64(700)}}},
        {"size: the new slot is never overwritten", SettingsMigrations::migrateOverlaySizeKeysIfNeeded,
         "didMigrateOverlaySizeKeys_v1", {{width, 520.0}, {height, 700.0}, {vHeight, 480.0}},
         {{width, 520.0}, {height, 700.0}, {vHeight, 480.0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case, so no value or flag of the case before is still there.
        QTemporaryDir dir;
        platform::UserDefaults defaults(dir.filePath("settings.json"));
        for (auto it = c.before.begin(); it != c.before.end(); ++it)
            defaults.set(it.key(), it.value());
        EXPECT_EQ(runAcrossACrash(defaults, c.migration, c.flag), c.expected);

        // Once done, a later change by the user is left alone.
        defaults.set(autoPaste, QStringLiteral("changed"));
        // Without its flag a migration would seed a missing panelDensity again, and could copy
        // overlayWidth.vertical again. Removing both shows that the flag stops the run, not the
        // presence of the values.
        defaults.removeObject(density);
        defaults.removeObject(vWidth);
        const QVariantMap settled = contents(defaults);
        c.migration(defaults);
        EXPECT_EQ(contents(defaults), settled);
    }
}

TEST(SettingsMigrations, ShortcutsMoveFromTheirOldDefaultsOnly)
{
    QTemporaryDir dir;
    platform::UserDefaults defaults(dir.filePath("settings.json"));
    // The store works on the same defaults that receive the flags, so bindings and flags end up in
    // one settings file.
    ShortcutStore<A> store(QStringLiteral("Tovan.localShortcuts"), defaults);
    auto bind = [&](A action, qint64 keyCode, ModifierFlags modifiers) {
        store.setShortcut(CustomKeyboardShortcut::withUSDisplayName(keyCode, modifiers), action);
    };
    // Every legacy binding, except filterAll, which the user had moved to Ctrl+4.
    bind(A::addToQueue, 12, Modifier::super);
    bind(A::surfaceHistory, 18, Modifier::ctrl);
    bind(A::surfaceSaved, 19, Modifier::ctrl);
    bind(A::surfaceLists, 20, Modifier::ctrl);
    bind(A::filterAll, 21, Modifier::ctrl);
    // The filters hold alt with 19 and 20, which surfaceSaved and surfaceLists are to take over.
    // They have to move away in the same migration, or two actions would end up with one
    // combination.
    bind(A::filterText, 19, Modifier::alt);
    bind(A::filterLinks, 20, Modifier::alt);
    bind(A::filterImages, 21, Modifier::alt);
    bind(A::filterFiles, 23, Modifier::alt);

    // The second run meets bindings that have already moved. filterText, for example, goes from 19
    // to 23 with alt, and 23 with alt was the old binding of filterFiles; a rerun that looked at
    // the combination without the action would push it on to 28. The parameter is auto because
    // these migrations take the store as well.
    const auto crashOnce = [&](auto migration, const QString& flag) {
        migration(defaults, store);
        defaults.removeObject(flag);
        migration(defaults, store);
        EXPECT_TRUE(defaults.boolValue(flag));
    };
    crashOnce(SettingsMigrations::migrateAddToQueueShortcutIfNeeded, "Tovan.migration.addToQueueOptionQ");
    crashOnce(SettingsMigrations::migrateNumberRowSchemeIfNeeded, "Tovan.migration.numberRowSchemeV2");

    const auto shortcut = [&](A action) { return store.shortcut(action); };
    // Equality leaves the display name out: this binding equals one with an empty name although
    // its own name is "Alt+Q". That is why names are checked separately.
    EXPECT_EQ(shortcut(A::addToQueue), CustomKeyboardShortcut(12, Modifier::alt, {}));
    EXPECT_EQ(shortcut(A::addToQueue).displayName, QStringLiteral("Alt+Q"));
    EXPECT_EQ(shortcut(A::surfaceHistory), CustomKeyboardShortcut(18, Modifier::alt, {}));
    EXPECT_EQ(shortcut(A::surfaceSaved), CustomKeyboardShortcut(19, Modifier::alt, {}));
    EXPECT_EQ(shortcut(A::surfaceLists), CustomKeyboardShortcut(20, Modifier::alt, {}));
    // 21 with ctrl is not the old default of filterAll, so it counts as the user's choice and
    // stays while the bindings around it move.
    EXPECT_EQ(shortcut(A::filterAll), CustomKeyboardShortcut(21, Modifier::ctrl, {}));
    // The key codes do not follow the order of the digits, so compare code by code: 19 becomes 23,
    // 20 becomes 22, 21 becomes 26 and 23 becomes 28, all with alt.
    EXPECT_EQ(shortcut(A::filterText), CustomKeyboardShortcut(23, Modifier::alt, {}));
    EXPECT_EQ(shortcut(A::filterLinks), CustomKeyboardShortcut(22, Modifier::alt, {}));
    EXPECT_EQ(shortcut(A::filterImages), CustomKeyboardShortcut(26, Modifier::alt, {}));
    EXPECT_EQ(shortcut(A::filterFiles), CustomKeyboardShortcut(28, Modifier::alt, {}));
    EXPECT_EQ(shortcut(A::filterFiles).displayName, QStringLiteral("Alt+8"));

    // Done once: bindings the user sets afterwards stay, even the old ones.
    bind(A::addToQueue, 12, Modifier::super);
    bind(A::surfaceHistory, 18, Modifier::ctrl);
    // Both bindings equal the old defaults that were moved above, so only the flags can keep these
    // calls from moving them again.
    SettingsMigrations::migrateAddToQueueShortcutIfNeeded(defaults, store);
    SettingsMigrations::migrateNumberRowSchemeIfNeeded(defaults, store);
    EXPECT_EQ(shortcut(A::addToQueue), CustomKeyboardShortcut(12, Modifier::super, {}));
    EXPECT_EQ(shortcut(A::surfaceHistory), CustomKeyboardShortcut(18, Modifier::ctrl, {}));
}

TEST(SettingsMigrations, AddToQueueMovesOnlyFromExactlySuperQ)
{
    // One combination has super and one modifier more, the other has no super at all. The whole
    // set of modifiers has to match; a test of the super bit alone would move the first one.
    for (ModifierFlags modifiers : {Modifier::super | Modifier::shift, Modifier::ctrl}) {
        // New defaults for each round, so a flag left by the first cannot keep the second from
        // being tested.
        QTemporaryDir dir;
        platform::UserDefaults defaults(dir.filePath("settings.json"));
        ShortcutStore<A> store(QStringLiteral("Tovan.localShortcuts"), defaults);
        store.setShortcut(CustomKeyboardShortcut::withUSDisplayName(12, modifiers), A::addToQueue);
        SettingsMigrations::migrateAddToQueueShortcutIfNeeded(defaults, store);
        EXPECT_EQ(store.shortcut(A::addToQueue), CustomKeyboardShortcut(12, modifiers, {}));
    }
}

TEST(SettingsMigrations, UnreadableShortcutsAreNotOverwritten)
{
    QTemporaryDir dir;
    platform::UserDefaults defaults(dir.filePath("settings.json"));
    // Written before the store is built, so the store finds bytes under its own key that it cannot
    // parse.
    defaults.set(QStringLiteral("Tovan.localShortcuts"), QByteArray("not json"));
    ShortcutStore<A> store(QStringLiteral("Tovan.localShortcuts"), defaults);
    SettingsMigrations::migrateAddToQueueShortcutIfNeeded(defaults, store);
    SettingsMigrations::migrateNumberRowSchemeIfNeeded(defaults, store);
    // Compared as raw bytes, because a store that falls back to default bindings would not show
    // whether the stored data had been replaced.
    EXPECT_EQ(defaults.data(QStringLiteral("Tovan.localShortcuts")), QByteArray("not json"));
}
