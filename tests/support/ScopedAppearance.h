#pragma once

// Selects a theme and a light or dark scheme for the whole application, and puts back the system
// theme and scheme afterwards, so that screenshot tests leave no appearance behind.
#include "Marbletab/Themes/AppearanceManager.h"
#include "Marbletab/Themes/Theme.h"
#include "Marbletab/Themes/ThemeManager.h"

#include <QString>

#include <functional>

class ScopedAppearance {
public:
    ScopedAppearance(const Theme& theme, bool dark)
    {
        AppearanceManager::shared().applyMode(dark ? AppearanceMode::dark : AppearanceMode::light);
        ThemeManager::shared().setSelected(theme);
    }
    ~ScopedAppearance()
    {
        ThemeManager::shared().setSelected(Theme::system());
        AppearanceManager::shared().applyMode(AppearanceMode::system);
    }
    ScopedAppearance(const ScopedAppearance&) = delete;
    ScopedAppearance& operator=(const ScopedAppearance&) = delete;
};

// "<theme id>-light" or "<theme id>-dark", as screenshot files are named.
inline QString appearanceFileName(const Theme& theme, bool dark)
{
    return theme.id + (dark ? QStringLiteral("-dark") : QStringLiteral("-light"));
}

// "<theme name> — light" or "— dark", as the cells of a contact sheet are captioned.
inline QString appearanceCaption(const Theme& theme, bool dark)
{
    return theme.name + (dark ? QStringLiteral(" — dark") : QStringLiteral(" — light"));
}

// Runs `body` once in every theme, light and then dark, with that appearance selected.
inline void forEachAppearance(const std::function<void(const Theme& theme, bool dark)>& body)
{
    for (const Theme& theme : Theme::all()) {
        for (const bool dark : {false, true}) {
            ScopedAppearance appearance(theme, dark);
            body(theme, dark);
        }
    }
}
