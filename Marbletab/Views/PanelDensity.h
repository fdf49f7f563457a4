#pragma once

#include "Marbletab/Utilities/EnumText.h"

#include <QString>

// How much of each history row the overlay shows: stored by case name under "panelDensity".
enum class PanelDensity { full, compact, list };
inline constexpr std::array<PanelDensity, 3> allPanelDensities{PanelDensity::full, PanelDensity::compact,
                                                               PanelDensity::list};

QString toString(PanelDensity density);
template <>
std::optional<PanelDensity> fromString<PanelDensity>(QStringView text);
