/*
 * Maps filters to their symbol and display name, and content types back to the filter that counts
 * them.
 */
#include "Marbletab/Views/Overlay/OverlayFilterSymbol.h"

QString OverlayFilterSymbol::symbol(OverlayFilter filter)
{
    switch (filter) {
    case OverlayFilter::all: return QStringLiteral("square.grid.2x2");
    case OverlayFilter::text: return QStringLiteral("textformat");
    case OverlayFilter::links: return QStringLiteral("link");
    case OverlayFilter::images: return QStringLiteral("photo");
    case OverlayFilter::files: return QStringLiteral("doc");
    }
    // Reached only by a value outside the enumerators; the caller then gets an empty string.
    return {};
}

QString OverlayFilterSymbol::name(OverlayFilter filter)
{
    switch (filter) {
    case OverlayFilter::all: return QStringLiteral("All");
    case OverlayFilter::text: return QStringLiteral("Text");
    case OverlayFilter::links: return QStringLiteral("Links");
    case OverlayFilter::images: return QStringLiteral("Images");
    case OverlayFilter::files: return QStringLiteral("Files");
    }
    return {};
}

OverlayFilter breakdownFilter(ContentType type)
{
    // The first filter that admits the type wins. The filter for all is not in the list, so it is
    // never returned, and text is the fallback.
    for (OverlayFilter filter : breakdownFilters) {
        if (OverlayFilters::admits(filter, type))
            return filter;
    }
    return OverlayFilter::text;
}
