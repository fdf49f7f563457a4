#pragma once

// Selects a theme and a light or dark scheme for the whole application, and puts back the system
// theme and scheme afterwards, so that screenshot tests leave no appearance behind.
#include "Marbletab/Themes/AppearanceManager.h"
#include "Marbletab/Themes/Theme.h"
#include "Marbletab/Themes/ThemeManager.h"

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
