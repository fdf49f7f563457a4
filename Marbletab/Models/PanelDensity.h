#pragma once

#include "Marbletab/Utilities/EnumText.h"

#include <QString>

#include <array>

// How tightly the overlay lists its rows. Stored under "panelDensity" by raw value.
enum class PanelDensity { full, compact, list };

inline constexpr std::array<PanelDensity, 3> allPanelDensities{PanelDensity::full, PanelDensity::compact,
                                                               PanelDensity::list};

QString toString(PanelDensity density);
template <>
std::optional<PanelDensity> fromString<PanelDensity>(QStringView text);

// The density a stored "panelDensity" value stands for: "compact" and "list" as they are, any
// other value (or none) full.
PanelDensity panelDensityOrFull(QStringView stored);
