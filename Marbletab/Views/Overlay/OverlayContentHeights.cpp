#include "Marbletab/Views/Overlay/OverlayContentHeights.h"

#include <algorithm>

namespace {

// The list's scroll margins above and below its rows, not part of its measured content.
constexpr double kListMargins = 20;
constexpr double kMinimumListHeight = 100;
constexpr double kMinimumPanelHeight = 120;

} // namespace

std::optional<OverlayContentHeights::Fit> OverlayContentHeights::fit(bool toolbarVisible, bool hasRows) const
{
    if (natural <= 1)
        return std::nullopt;
    const double dividers = toolbarVisible ? 2 : 1;
    const double content = hasRows ? kMinimumListHeight : std::max(0.0, natural - chrome);
    return Fit{natural + dividers + (hasRows ? kListMargins : 0),
               std::max(kMinimumPanelHeight, chrome + dividers + content)};
}
