#include "Marbletab/Themes/ThemeManager.h"

#include "Marbletab/Themes/AppearanceManager.h"
#include "Platform/UserDefaults.h"

namespace {
const QString themeKey = QStringLiteral("Tovan.theme");
}

ThemeManager& ThemeManager::shared()
{
    static auto* manager =
        new ThemeManager(platform::UserDefaults::standard(), AppearanceManager::shared());
    return *manager;
}

ThemeManager::ThemeManager(platform::UserDefaults& defaults, AppearanceManager& appearance,
                           QObject* parent)
    : QObject(parent)
    , defaults_(defaults)
    , selected_(Theme::theme(defaults.string(themeKey).value_or(Theme::system().id)))
{
    connect(&appearance, &AppearanceManager::appearanceChanged, this, &ThemeManager::themeChanged);
}

void ThemeManager::setSelected(const Theme& theme)
{
    const QString previousId = selected_.id;
    selected_ = theme;
    if (selected_.id == previousId)
        return;
    defaults_.set(themeKey, selected_.id);
    Q_EMIT themeChanged();
}
