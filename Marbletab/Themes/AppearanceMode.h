#pragma once

#include <array>
#include <optional>

// The stored light/dark choice ("appearanceMode"): follow the desktop, or force one scheme.
enum class AppearanceMode { system = 0, light = 1, dark = 2 };

inline constexpr std::array<AppearanceMode, 3> allAppearanceModes{
    AppearanceMode::system, AppearanceMode::light, AppearanceMode::dark};

// The case with this raw value; nullopt for any integer but 0, 1 and 2.
std::optional<AppearanceMode> appearanceModeFromRawValue(long long rawValue);
