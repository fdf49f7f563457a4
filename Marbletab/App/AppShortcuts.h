#pragma once

#include "Chordwell/GlobalHotkeyBinder.h"
#include "Chordwell/ShortcutBinder.h"
#include "Chordwell/ShortcutEngine.h"
#include "Chordwell/ShortcutStore.h"
#include "Marbletab/Models/GlobalHotkeyAction.h"
#include "Marbletab/Models/TovanShortcutAction.h"

#include <functional>
#include <memory>

namespace platform {
class UserDefaults;
}

// The application's keyboard shortcuts: the global hot key that toggles the overlay, bound from
// its stored combination, and the overlay's own shortcuts with their store, engine and binder.
// The overlay's binder never hands out the hot key's combination.
class AppShortcuts {
public:
    using HotKeyBinder = chordwell::GlobalHotkeyBinder<GlobalHotkeyAction>;
    using LocalStore = chordwell::ShortcutStore<TovanShortcutAction>;
    using LocalEngine = chordwell::ShortcutEngine<TovanShortcutAction>;
    using LocalBinder = chordwell::ShortcutBinder<TovanShortcutAction>;

    struct Dependencies {
        std::function<std::shared_ptr<chordwell::HotKeyRegistering>()> hotKeyRegistrar;
        std::function<chordwell::SystemShortcutState()> systemShortcutState;
    };

    AppShortcuts(platform::UserDefaults& settings, Dependencies dependencies);
    ~AppShortcuts();

    // Binds the stored hot key (the default when the stored one has no Ctrl, Alt or Super) to
    // `onPress`, called inside the key's event. True when the desktop granted the combination.
    bool bindHotKey(std::function<void()> onPress);
    // The overlay's shortcuts, after their two one-shot migrations.
    void bindLocalShortcuts();
    // Keeps the local binder from handing out the global hot key's combination.
    void syncReservedGlobalHotkey();

    HotKeyBinder* hotkeyBinder() const { return hotkeyBinder_.get(); }
    LocalStore* localShortcutStore() const { return localStore_.get(); }
    LocalEngine* localShortcutEngine() const { return localEngine_.get(); }
    LocalBinder* localShortcutBinder() const { return localBinder_.get(); }

private:
    platform::UserDefaults& settings_;
    Dependencies d_;
    std::unique_ptr<chordwell::ShortcutStore<GlobalHotkeyAction>> hotkeyStore_;
    std::unique_ptr<HotKeyBinder> hotkeyBinder_;
    std::unique_ptr<LocalStore> localStore_;
    std::unique_ptr<LocalEngine> localEngine_;
    std::unique_ptr<LocalBinder> localBinder_;
};
