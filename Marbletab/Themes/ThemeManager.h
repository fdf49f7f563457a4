#pragma once

#include "Marbletab/Themes/Theme.h"

#include <QObject>

namespace platform {
class UserDefaults;
}
class AppearanceManager;

// Holds the selected theme and remembers its id under "Tovan.theme". themeChanged() is the
// one signal views repaint on: it fires when the selected theme's id changes and when the
// effective light/dark scheme changes.
class ThemeManager : public QObject {
    Q_OBJECT
public:
    static ThemeManager& shared();

    ThemeManager(platform::UserDefaults& defaults, AppearanceManager& appearance,
                 QObject* parent = nullptr);

    const Theme& selected() const { return selected_; }
    // Stores the theme; observers are told and the id is written only when the id changes.
    void setSelected(const Theme& theme);

Q_SIGNALS:
    void themeChanged();

private:
    platform::UserDefaults& defaults_;
    Theme selected_;
};
