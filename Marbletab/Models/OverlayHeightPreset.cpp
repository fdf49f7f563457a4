/*
 * Turns a stored overlay height into the preset to show, and a preset into its height. toString
 * and fromString carry the case names as text.
 */
#include "Marbletab/Models/OverlayHeightPreset.h"

#include <cmath>

QString toString(OverlayHeightPreset preset)
{
    switch (preset) {
    case OverlayHeightPreset::small: return QStringLiteral("small");
    case OverlayHeightPreset::medium: return QStringLiteral("medium");
    case OverlayHeightPreset::large: return QStringLiteral("large");
    case OverlayHeightPreset::tall: return QStringLiteral("tall");
    case OverlayHeightPreset::custom: return QStringLiteral("custom");
    }
    return QStringLiteral("custom");
}

template <>
std::optional<OverlayHeightPreset> fromString<OverlayHeightPreset>(QStringView text)
{
    return enumFromString(text, allOverlayHeightPresets);
}

namespace overlayHeightPreset {

std::optional<double> height(OverlayHeightPreset preset)
{
    switch (preset) {
    case OverlayHeightPreset::small: return 440;
    case OverlayHeightPreset::medium: return 600;
    case OverlayHeightPreset::large: return 780;
    case OverlayHeightPreset::tall: return 960;
    case OverlayHeightPreset::custom: return std::nullopt;
    }
    return std::nullopt;
}

// Custom has no height, so the loop passes over it and it remains the fallback. The fixed heights
// lie at least 160 apart, so at most one can match: 601 gives medium, 601.5 gives custom.
OverlayHeightPreset from(double h)
{
    for (OverlayHeightPreset preset : allOverlayHeightPresets) {
        if (const std::optional<double> value = height(preset); value && std::abs(*value - h) <= 1)
            return preset;
    }
    return OverlayHeightPreset::custom;
}

} // namespace overlayHeightPreset
