#pragma once

#include "Chordwell/ShortcutStore.h"
#include "Marbletab/Models/TovanShortcutAction.h"

namespace platform {
class UserDefaults;
}

// One-shot migrations that bring the settings of an earlier version forward. Each runs at most
// once per settings domain (its flag is set after its work, and a second run after a crash in
// between changes nothing), never replaces a value the user set, and leaves legacy keys in place.
namespace SettingsMigrations {

// Seeds "autoPasteOnEnter" = true when it holds no value.
void migrateAutoPasteDefaultIfNeeded(platform::UserDefaults& defaults);
// Seeds "panelDensity" from the legacy "compactMode" when it holds no value.
void migratePanelDensityIfNeeded(platform::UserDefaults& defaults);
// Copies the legacy overlay size into the ".vertical" slot when that slot is empty.
void migrateOverlaySizeKeysIfNeeded(platform::UserDefaults& defaults);

// Moves "Add to Queue" from its old default Super+Q to Alt+Q.
void migrateAddToQueueShortcutIfNeeded(platform::UserDefaults& defaults,
                                       chordwell::ShortcutStore<TovanShortcutAction>& store);
// Moves surfaces and filters still on their old number-row defaults to the current ones.
void migrateNumberRowSchemeIfNeeded(platform::UserDefaults& defaults,
                                    chordwell::ShortcutStore<TovanShortcutAction>& store);

} // namespace SettingsMigrations
