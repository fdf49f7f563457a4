/*
 * Reads the four row settings from the given defaults into one RowAppearance value, passing
 * density and badge style through helpers that fall back to a default.
 */
#include "Marbletab/Views/Rows/RowAppearance.h"

#include "Marbletab/Utilities/SettingsKeys.h"

RowAppearance RowAppearance::read(const platform::UserDefaults& defaults)
{
    return {
        .density = panelDensityOrFull(SettingsKeys::panelDensity.read(defaults)),
        .singleClickToPaste = SettingsKeys::singleClickToPaste.read(defaults),
        .alwaysShowRowNumbers = SettingsKeys::alwaysShowRowNumbers.read(defaults),
        .badgeStyle = rowNumberBadgeStyleOrChip(SettingsKeys::rowNumberBadgeStyle.read(defaults)),
    };
}
