#pragma once

#include "Marbletab/Themes/AppearanceMode.h"

#include <QObject>
#include <QPalette>
#include <QString>

#include <optional>

namespace platform {
class AppearancePortal;
class UserDefaults;
} // namespace platform

// Applies the light/dark choice to the whole application. Modes light and dark set the Fusion
// style with our light or dark palette; mode system follows the desktop: the portal's colour
// scheme while it has a preference, else the platform palette, with the colours it leaves too
// faint to read moved just far enough (contrast::legible). Fusion, ours or the desktop's, is
// drawn through ControlStyle. Every themed colour resolves against the effective scheme, and
// appearanceChanged() tells when it (or the palette in effect) changes.
class AppearanceManager : public QObject {
    Q_OBJECT
public:
    // On the standard settings domain, following the desktop portal on the session bus.
    static AppearanceManager& shared();

    // `portal` may be null (no desktop preference); it is not owned.
    AppearanceManager(platform::UserDefaults& defaults, platform::AppearancePortal* portal,
                      QObject* parent = nullptr);

    // Sets the application's appearance from "appearanceMode" (absent or unknown = system).
    static void apply();
    void applyStoredMode();
    void applyMode(AppearanceMode mode);

    AppearanceMode mode() const { return mode_; }
    // The effective scheme.
    bool isDark() const { return dark_; }
    static bool isDarkTheme();

    // The palette in effect whenever the scheme is `dark`: the platform's own palette, made
    // legible, while the desktop is followed and agrees, else ours.
    QPalette palette(bool dark) const;
    static QPalette lightPalette();
    static QPalette darkPalette();

    // The desktop's preference (true dark, false light, nullopt none), as the portal tells it.
    void setDesktopPrefersDark(std::optional<bool> prefersDark);

Q_SIGNALS:
    void appearanceChanged();

private:
    void update();
    bool usesPlatformPalette(bool dark) const;

    platform::UserDefaults& defaults_;
    AppearanceMode mode_ = AppearanceMode::system;
    std::optional<bool> desktopPrefersDark_;
    QPalette platformPalette_;
    QString platformStyle_;
    bool platformDark_ = false;
    bool dark_ = false;
    bool forced_ = false;
    bool styled_ = false;
};
