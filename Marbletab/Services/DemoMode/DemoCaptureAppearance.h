#pragma once

#include "Marbletab/Themes/AppearanceMode.h"
#include "Marbletab/Utilities/EnumText.h"

#include <QString>

#include <array>

// The appearance screenshots are taken in: the application's own light/dark choice.
enum class DemoCaptureAppearance { system, light, dark };

inline constexpr std::array<DemoCaptureAppearance, 3> allDemoCaptureAppearances{
    DemoCaptureAppearance::system, DemoCaptureAppearance::light, DemoCaptureAppearance::dark};

QString toString(DemoCaptureAppearance appearance);
template <>
std::optional<DemoCaptureAppearance> fromString<DemoCaptureAppearance>(QStringView text);
// The menu title: "System", "Light", "Dark".
QString title(DemoCaptureAppearance appearance);

// Forced dark gives dark, forced light gives light, following the desktop gives system.
DemoCaptureAppearance demoCaptureAppearance(AppearanceMode applicationMode);
AppearanceMode appearanceMode(DemoCaptureAppearance appearance);
