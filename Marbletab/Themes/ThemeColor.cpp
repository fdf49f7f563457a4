/*
 * Picks the QColor for a scheme at the moment it is asked for.
 */
#include "Marbletab/Themes/ThemeColor.h"

#include "Marbletab/Themes/AppearanceManager.h"

ThemeColor::ThemeColor(QColor light, QColor dark)
    : light_(std::move(light))
    , dark_(std::move(dark))
{
}

ThemeColor ThemeColor::paletteRole(QPalette::ColorRole role)
{
    ThemeColor color;
    color.role_ = role;
    return color;
}

QColor ThemeColor::resolved() const
{
    return resolved(AppearanceManager::isDarkTheme());
}

QColor ThemeColor::resolved(bool dark) const
{
    // A role takes precedence over the stored pair, which stays invalid in colours made by
    // paletteRole().
    if (role_)
        return AppearanceManager::shared().palette(dark).color(QPalette::Active, *role_);
    return dark ? dark_ : light_;
}
