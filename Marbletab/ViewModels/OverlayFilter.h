#pragma once

#include "Marbletab/Models/ContentType.h"
#include "Marbletab/Utilities/EnumText.h"

#include <QHashFunctions>
#include <QString>

#include <array>
#include <optional>

// The overlay's type filter. Identified by its case name; the filter bar lists the cases in this
// order.
enum class OverlayFilter { all, text, links, images, files };
inline constexpr std::array<OverlayFilter, 5> allOverlayFilters{
    OverlayFilter::all, OverlayFilter::text, OverlayFilter::links, OverlayFilter::images, OverlayFilter::files};

QString toString(OverlayFilter filter);
// Exactly the case names (case-sensitive); anything else gives none.
template <>
std::optional<OverlayFilter> fromString<OverlayFilter>(QStringView text);

inline size_t qHash(OverlayFilter filter, size_t seed = 0) noexcept
{
    return qHashMulti(seed, static_cast<int>(filter));
}

struct OverlayFilters {
    // The group of content types a filter admits; `all` has none and admits every type.
    static std::optional<ContentTypeGroup> group(OverlayFilter filter);
    // Whether an item of `type` passes the filter (`all` passes everything).
    static bool admits(OverlayFilter filter, ContentType type);
};
