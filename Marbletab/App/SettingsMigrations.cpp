/*
 * Carries stored settings forward in five separate steps, each guarded by its own boolean flag in
 * the same UserDefaults. A step returns at once when its flag is set; otherwise it looks at the
 * values present, writes what is absent or still on an old default, and sets its flag last. The
 * first three work on raw keys, while the two shortcut steps read and write bindings through the
 * ShortcutStore and use UserDefaults just for the flag.
 */
#include "Marbletab/App/SettingsMigrations.h"

#include "Chordwell/KeyCodes.h"
#include "Marbletab/Utilities/SettingsKeys.h"
#include "Platform/Logging.h"
#include "Platform/UserDefaults.h"

TOVAN_LOGGING_CATEGORY(lcMigrations, "AppDelegate")

using namespace chordwell;
using platform::UserDefaults;

namespace SettingsMigrations {

namespace {

// A flag that was never written has to read as false here, or the first run would skip its work.
bool isDone(const UserDefaults& defaults, const QString& flag)
{
    return defaults.boolValue(flag);
}

} // namespace

void migrateAutoPasteDefaultIfNeeded(UserDefaults& defaults)
{
    const QString flag = SettingsKeys::didMigrateAutoPasteOnEnterDefault.key();
    const QString key = SettingsKeys::autoPasteOnEnter.key();
    if (isDone(defaults, flag))
        return;
    // contains() tells a stored false from an absent key, so a user who turned the setting off
    // keeps it off.
    if (defaults.contains(key)) {
        qCInfo(lcMigrations) << "autoPasteOnEnter migration: preserving explicit user value";
    } else {
        defaults.set(key, true);
        qCInfo(lcMigrations) << "autoPasteOnEnter migration: seeded true (no prior value)";
    }
    defaults.set(flag, true);
}

void migratePanelDensityIfNeeded(UserDefaults& defaults)
{
    const QString flag = SettingsKeys::didMigratePanelDensity.key();
    const QString key = SettingsKeys::panelDensity.key();
    if (isDone(defaults, flag))
        return;
    // A density already stored wins over compactMode. Without one, compactMode true seeds
    // "compact" and false seeds "full".
    if (!defaults.contains(key)) {
        const bool compact = defaults.boolValue(QStringLiteral("compactMode"));
        const QString density = compact ? QStringLiteral("compact") : QStringLiteral("full");
        defaults.set(key, density);
        qCInfo(lcMigrations, "panelDensity migration: seeded %s from compactMode=%s", qUtf8Printable(density),
               compact ? "true" : "false");
    }
    defaults.set(flag, true);
}

void migrateOverlaySizeKeysIfNeeded(UserDefaults& defaults)
{
    const QString flag = SettingsKeys::didMigrateOverlaySizeKeys.key();
    if (isDone(defaults, flag))
        return;
    const QString legacyWidth = QStringLiteral("overlayWidth"), legacyHeight = QStringLiteral("overlayHeight");
    const QString width = SettingsKeys::overlayWidthVertical.key(), height = SettingsKeys::overlayHeightVertical.key();
    const bool legacy = defaults.contains(legacyWidth) || defaults.contains(legacyHeight);
    const bool hasNew = defaults.contains(width) || defaults.contains(height);
    // Either new key is enough to stop the copy. With both legacy keys stored and just the new
    // width present, the new height stays unset, so an old height is not paired with a newer
    // width.
    if (hasNew || !legacy) {
        qCInfo(lcMigrations, "overlay size keys migration: nothing to copy (legacy=%s, new=%s)",
               legacy ? "true" : "false", hasNew ? "true" : "false");
    } else {
        // Each dimension is copied by itself, so a legacy width without a legacy height fills the
        // width alone.
        if (defaults.contains(legacyWidth))
            defaults.set(width, defaults.object(legacyWidth));
        if (defaults.contains(legacyHeight))
            defaults.set(height, defaults.object(legacyHeight));
        qCInfo(lcMigrations) << "overlay size keys migration: copied legacy size into .vertical slot";
    }
    defaults.set(flag, true);
}

void migrateAddToQueueShortcutIfNeeded(UserDefaults& defaults, ShortcutStore<TovanShortcutAction>& store)
{
    const QString flag = SettingsKeys::addToQueueOptionQMigrated.key();
    if (isDone(defaults, flag))
        return;
    // Key and modifiers must both match: Super+Shift+Q stays as it is. After the move the binding
    // is Alt+Q, which this test no longer matches.
    const CustomKeyboardShortcut stored = store.shortcut(TovanShortcutAction::addToQueue);
    if (stored.keyCode == Key::q && stored.modifiers == Modifier::super)
        store.setShortcut(CustomKeyboardShortcut::withUSDisplayName(Key::q, Modifier::alt), TovanShortcutAction::addToQueue);
    defaults.set(flag, true);
}

void migrateNumberRowSchemeIfNeeded(UserDefaults& defaults, ShortcutStore<TovanShortcutAction>& store)
{
    const QString flag = SettingsKeys::numberRowSchemeV2Migrated.key();
    if (isDone(defaults, flag))
        return;
    using A = TovanShortcutAction;
    struct Row {
        A action;
        qint64 legacyKeyCode;
        ModifierFlags legacyModifiers;
    };
    // The old bindings as they were: Ctrl+1 to Ctrl+3 for the surfaces, Alt+1 to Alt+5 for the
    // filters. They must not follow later changes of the defaults, or old settings would no longer
    // be recognised.
    static const Row rows[] = {
        {A::surfaceHistory, Key::digit1, Modifier::ctrl}, {A::surfaceSaved, Key::digit2, Modifier::ctrl},
        {A::surfaceLists, Key::digit3, Modifier::ctrl},   {A::filterAll, Key::digit1, Modifier::alt},
        {A::filterText, Key::digit2, Modifier::alt},      {A::filterLinks, Key::digit3, Modifier::alt},
        {A::filterImages, Key::digit4, Modifier::alt},    {A::filterFiles, Key::digit5, Modifier::alt},
    };
    // Each row looks only at its own action, so no row sees what an earlier row moved.
    for (const Row& row : rows) {
        // filterAll still on Alt+1 gets its current default from the traits; filterAll on Alt+9
        // differs from its legacy pair and is kept.
        const CustomKeyboardShortcut stored = store.shortcut(row.action);
        if (stored.keyCode == row.legacyKeyCode && stored.modifiers == row.legacyModifiers)
            store.setShortcut(ShortcutActionTraits<A>::defaultShortcut(row.action), row.action);
    }
    defaults.set(flag, true);
}

} // namespace SettingsMigrations
