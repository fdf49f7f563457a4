/*
 * Restores the selected theme from the stored id and relays changes of theme or appearance through
 * one signal.
 */
#include "Marbletab/Themes/ThemeManager.h"

#include "Marbletab/Themes/AppearanceManager.h"
#include "Marbletab/Utilities/SettingsKeys.h"
#include "Platform/UserDefaults.h"

ThemeManager& ThemeManager::shared()
{
    // Not deleted here, so it stays usable while other statics are destroyed.
    static auto* manager =
        new ThemeManager(platform::UserDefaults::standard(), AppearanceManager::shared());
    return *manager;
}

ThemeManager::ThemeManager(platform::UserDefaults& defaults, AppearanceManager& appearance,
                           QObject* parent)
    : QObject(parent)
    , defaults_(defaults)
    , selected_(Theme::theme(SettingsKeys::theme.read(defaults)))
{
    connect(&appearance, &AppearanceManager::appearanceChanged, this, &ThemeManager::themeChanged);
}

void ThemeManager::setSelected(const Theme& theme)
{
    // Copied before the assignment overwrites it.
    const QString previousId = selected_.id;
    selected_ = theme;
    if (selected_.id == previousId)
        return;
    // Written before the signal, so a slot that reads the setting finds the new id.
    SettingsKeys::theme.write(defaults_, selected_.id);
    Q_EMIT themeChanged();
}
