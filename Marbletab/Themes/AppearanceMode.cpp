/*
 * Finds the mode for a stored integer by searching allAppearanceModes, so a new mode must be
 * listed there to be recognised.
 */
#include "Marbletab/Themes/AppearanceMode.h"

std::optional<AppearanceMode> appearanceModeFromRawValue(long long rawValue)
{
    for (AppearanceMode mode : allAppearanceModes) {
        if (static_cast<long long>(mode) == rawValue)
            return mode;
    }
    return std::nullopt;
}
