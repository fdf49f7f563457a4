#pragma once

#include "Marbletab/Utilities/EnumText.h"

#include <QString>

#include <array>

// Where the overlay opens relative to its anchor: the "overlaySide" setting, stored by case name.
// Default `auto`: below when there is room, else above.
enum class OverlaySide { below, above, automatic };

inline constexpr std::array<OverlaySide, 3> allOverlaySides{OverlaySide::below, OverlaySide::above,
                                                           OverlaySide::automatic};

// The stored names: "below", "above", "auto".
QString toString(OverlaySide side);
template <>
std::optional<OverlaySide> fromString<OverlaySide>(QStringView text);
