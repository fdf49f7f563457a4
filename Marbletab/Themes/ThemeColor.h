#pragma once

#include <QColor>
#include <QPalette>

#include <optional>

// One appearance-dependent colour of a theme: a light and a dark value, both made once when
// the theme is built, or a role of the platform palette for the system theme. Resolving only
// picks a ready colour; nothing is parsed while drawing.
class ThemeColor {
public:
    ThemeColor() = default;
    ThemeColor(QColor light, QColor dark);
    // The colour of `role` in the palette that is in effect for the scheme being drawn.
    static ThemeColor paletteRole(QPalette::ColorRole role);

    // For the application's effective scheme (AppearanceManager).
    QColor resolved() const;
    QColor resolved(bool dark) const;

    QColor light() const { return resolved(false); }
    QColor dark() const { return resolved(true); }
    std::optional<QPalette::ColorRole> role() const { return role_; }

private:
    QColor light_;
    QColor dark_;
    std::optional<QPalette::ColorRole> role_;
};
