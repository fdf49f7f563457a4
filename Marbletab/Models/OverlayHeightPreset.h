#pragma once

#include "Marbletab/Utilities/EnumText.h"

#include <QString>

#include <array>
#include <optional>

// Height presets of the overlay. Only the height is stored ("overlayHeight.vertical"); the preset
// shown is the one matching it.
enum class OverlayHeightPreset { small, medium, large, tall, custom };

inline constexpr std::array<OverlayHeightPreset, 5> allOverlayHeightPresets{
    OverlayHeightPreset::small, OverlayHeightPreset::medium, OverlayHeightPreset::large, OverlayHeightPreset::tall,
    OverlayHeightPreset::custom};

QString toString(OverlayHeightPreset preset);
template <>
std::optional<OverlayHeightPreset> fromString<OverlayHeightPreset>(QStringView text);

namespace overlayHeightPreset {
// 440, 600, 780 and 960 points; none for `custom`.
std::optional<double> height(OverlayHeightPreset preset);
// The preset within 1 point of `height` (inclusive), else `custom`.
OverlayHeightPreset from(double height);
} // namespace overlayHeightPreset
