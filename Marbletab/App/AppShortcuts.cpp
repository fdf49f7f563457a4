/*
 * Builds the two shortcut sets over the same settings and keeps them from clashing. Each set is
 * assembled in locals, store first because the engine and binder refer to it, and then moved into
 * the members. The sets meet in syncReservedGlobalHotkey(), which copies the hot key's current
 * combination into the local binder's policy.
 */
#include "Marbletab/App/AppShortcuts.h"

#include "Marbletab/App/SettingsMigrations.h"
#include "Platform/Logging.h"

TOVAN_LOGGING_CATEGORY(lcAppShortcuts, "AppShortcuts")

using namespace chordwell;

AppShortcuts::AppShortcuts(platform::UserDefaults& settings, Dependencies dependencies)
    : settings_(settings), d_(std::move(dependencies))
{
}

AppShortcuts::~AppShortcuts() = default;

bool AppShortcuts::bindHotKey(std::function<void()> onPress)
{
    constexpr GlobalHotkeyAction toggle = GlobalHotkeyAction::toggleOverlay;
    auto store = std::make_unique<ShortcutStore<GlobalHotkeyAction>>(QStringLiteral("Tovan.GlobalHotkey"), settings_);
    const ShortcutPolicy policy = ShortcutPolicy::globalHotkey();
    // A value below the floor (edited by hand or left by an old version) would take a plain key
    // from every application.
    const CustomKeyboardShortcut stored = store->shortcut(toggle);
    // An unbound shortcut passes untouched, so a hot key that was cleared stays cleared; only a
    // bound one below the floor is overwritten, in the settings too.
    if (!stored.isUnbound() && !policy.meetsFloor(stored)) {
        const CustomKeyboardShortcut fallback = ShortcutActionTraits<GlobalHotkeyAction>::defaultShortcut(toggle);
        qCWarning(lcAppShortcuts).noquote() << "Stored global hotkey" << stored.resolvedDisplayName()
                                            << "has no Ctrl, Alt or Super; using the default"
                                            << fallback.resolvedDisplayName();
        store->setShortcut(fallback, toggle);
    }

    const std::shared_ptr<HotKeyRegistering> registrar = d_.hotKeyRegistrar();
    auto binder = std::make_unique<HotKeyBinder>(*store, registrar, policy, d_.systemShortcutState());
    // The handler goes in before activation, so the first press already finds it.
    binder->setHandler(std::move(onPress), toggle);
    binder->activate();
    // Binder before store: on a second call the old binder is destroyed while the store it refers
    // to still exists. Moving the unique_ptr leaves the new store at its address, so the new
    // binder's reference holds.
    hotkeyBinder_ = std::move(binder);
    hotkeyStore_ = std::move(store);
    // Without a registrar there is nothing to ask, and the answer is false.
    return registrar && registrar->isRegistered(HotKeyBinder::hotKeyID(toggle));
}

void AppShortcuts::bindLocalShortcuts()
{
    auto store = std::make_unique<LocalStore>(QStringLiteral("Tovan.localShortcuts"), settings_);
    // Both migrations run before the engine and binder exist, so these start from the migrated
    // shortcuts.
    SettingsMigrations::migrateAddToQueueShortcutIfNeeded(settings_, *store);
    SettingsMigrations::migrateNumberRowSchemeIfNeeded(settings_, *store);
    auto engine = std::make_unique<LocalEngine>(*store);
    engine->isRecording = false;
    engine->ignoresKeyRepeat = false;  // held keys repeat their action in the overlay
    auto binder = std::make_unique<LocalBinder>(*store, engine.get(), ShortcutPolicy::localAccelerator(),
                                                d_.systemShortcutState());
    // Released from the dependent end: binder, engine, store.
    localBinder_ = std::move(binder);
    localEngine_ = std::move(engine);
    localStore_ = std::move(store);
    syncReservedGlobalHotkey();
}

// bindHotKey() doesn't call this, so a hot key bound or changed after bindLocalShortcuts() needs
// another call. Before the local binder exists it does nothing.
void AppShortcuts::syncReservedGlobalHotkey()
{
    if (!localBinder_)
        return;
    const CustomKeyboardShortcut global =
        hotkeyBinder_ ? hotkeyBinder_->store().shortcut(GlobalHotkeyAction::toggleOverlay) : CustomKeyboardShortcut::none();
    ShortcutPolicy policy = localBinder_->policy();
    // Starting from an empty list frees the previous combination: after a change from one hot key
    // to another, only the new one is reserved.
    policy.reserved.clear();
    if (!global.isUnbound())
        policy.reserved.push_back({global, QStringLiteral("Show clipboard history")});
    localBinder_->setPolicy(std::move(policy));
}
