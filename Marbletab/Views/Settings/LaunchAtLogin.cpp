/*
 * Copies the login item's state into a settings key and applies a requested state to the item,
 * reaching the system only through the injected functions. The key is written here but never read;
 * the item's own answer decides.
 */
#include "Marbletab/Views/Settings/LaunchAtLogin.h"

#include "Marbletab/Utilities/SettingsKeys.h"
#include "Platform/LoginItemService.h"
#include "Platform/UserDefaults.h"

#include <cstdio>

LaunchAtLogin::Dependencies LaunchAtLogin::Dependencies::live()
{
    using platform::LoginItemService;
    Dependencies d;
    d.isRegistered = [] { return LoginItemService::shared().status() == LoginItemService::Status::enabled; };
    d.registerItem = [] { return LoginItemService::shared().registerItem(); };
    d.unregisterItem = [] { return LoginItemService::shared().unregisterItem(); };
    d.print = [](const QString& line) {
        std::fprintf(stdout, "%s\n", qUtf8Printable(line));
        // Flushed at once, since output to a pipe or file would otherwise wait in the buffer.
        std::fflush(stdout);
    };
    return d;
}

LaunchAtLogin::LaunchAtLogin(Dependencies dependencies, platform::UserDefaults& defaults)
    : d_(std::move(dependencies))
    , defaults_(defaults)
{
}

void LaunchAtLogin::syncFromService()
{
    SettingsKeys::autoStartOnLogin.write(defaults_, d_.isRegistered());
}

void LaunchAtLogin::setLaunchAtLogin(bool enabled)
{
    const bool registered = d_.isRegistered();
    // If syncFromService has just written true, a resulting call with true finds registered true
    // and ends here.
    if (enabled == registered)
        return;
    const std::optional<QString> error = enabled ? d_.registerItem() : d_.unregisterItem();
    if (!error)
        return;
    d_.print(QStringLiteral("Launch at login: failed to ") +
             (enabled ? QStringLiteral("register") : QStringLiteral("unregister")) + QStringLiteral(": ") + *error);
    // The state is asked again, not taken from registered, because a failed attempt may still have
    // changed the item.
    SettingsKeys::autoStartOnLogin.write(defaults_, d_.isRegistered());
}
