#pragma once

#include "Marbletab/Models/ContentType.h"
#include "Marbletab/Utilities/EnumText.h"

#include <QHash>
#include <QHashFunctions>
#include <QSet>
#include <QString>

#include <array>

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
    // The content types each filter admits; `all` has no entry. Every content type lies in
    // exactly one bucket.
    static const QHash<OverlayFilter, QSet<ContentType>>& buckets();
    // Whether an item of `type` passes the filter (`all` passes everything).
    static bool admits(OverlayFilter filter, ContentType type);
};
