#pragma once

#include "Marbletab/Views/Settings/SettingsPanes.h"

#include <QString>

#include <optional>

class AppDelegate;
class SettingsWindow;

// The settings window as the application builds it: the views' own live services plus the
// shell's entries (the update check), and the one way to open it from anywhere in the app.
namespace SettingsWindowWiring {

SettingsPanes::Dependencies dependencies(AppDelegate& delegate);

// Closes the overlay and brings the settings window to the front, making it first if needed,
// at the tab and control of the anchor when one is given (a deep link), else where it was.
void open(AppDelegate& delegate, const std::optional<QString>& anchor = std::nullopt);

// The window while it exists.
SettingsWindow* window();

} // namespace SettingsWindowWiring
