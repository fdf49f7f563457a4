#pragma once

#include "Marbletab/ViewModels/OverlayFilter.h"

#include <QString>

#include <array>

// The symbol and the name by which every view shows a type filter: the filter segments, the
// empty states, the count detail card and its disk rows.
struct OverlayFilterSymbol {
    static QString symbol(OverlayFilter filter);
    static QString name(OverlayFilter filter);
};

// The filters the count detail card breaks its counts down by, in their order (all is not one).
inline constexpr std::array<OverlayFilter, 4> breakdownFilters{OverlayFilter::text, OverlayFilter::links,
                                                               OverlayFilter::images, OverlayFilter::files};

// The filter of the breakdown whose bucket holds the type (every type lies in exactly one).
OverlayFilter breakdownFilter(ContentType type);
