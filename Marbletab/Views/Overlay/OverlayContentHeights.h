#pragma once

#include <optional>

// The natural height of the overlay's measured regions and the part of it that is fixed chrome
// (the header and the footer); the rest is content (the list's rows or the empty state). The
// root view adds the regions up and asks the window for a height from the sum.
struct OverlayContentHeights {
    double natural = 0;
    double chrome = 0;

    // What the overlay asks of its window: the height it wants and the least it can live with.
    struct Fit {
        double height = 0;
        double minimumHeight = 0;
        friend bool operator==(const Fit&, const Fit&) = default;
    };
    // None before anything was laid out (a natural height of 1 or less). `toolbarVisible` adds the
    // divider above the footer to the one under the header; `hasRows` adds the list's margins and
    // keeps 100 points of list as the least, where an empty state is kept whole.
    std::optional<Fit> fit(bool toolbarVisible, bool hasRows) const;

    friend bool operator==(const OverlayContentHeights&, const OverlayContentHeights&) = default;
};
