#pragma once

#include "Marbletab/Models/PanelDensity.h"
#include "Marbletab/Models/RowNumberBadgeStyle.h"

namespace platform {
class UserDefaults;
}

// The user's settings that decide how history rows look and behave, read together once per
// settings change and handed down to the rows as one value. A new row setting is a field here,
// its line in read() and its use in the row.
struct RowAppearance {
    PanelDensity density = PanelDensity::full;
    bool singleClickToPaste = false;
    // Badges show on the first nine rows without Ctrl held.
    bool alwaysShowRowNumbers = false;
    RowNumberBadgeStyle badgeStyle = RowNumberBadgeStyle::chip;

    // The stored values, an unknown text read as its default.
    static RowAppearance read(const platform::UserDefaults& defaults);

    friend bool operator==(const RowAppearance&, const RowAppearance&) = default;
};
