/*
 * Ties the overlay's type filter to its case name and to the content types it lets through.
 * Admission goes through the group lookup, so the pairing of filter and content group lives in one
 * switch.
 */
#include "Marbletab/ViewModels/OverlayFilter.h"

QString toString(OverlayFilter filter)
{
    switch (filter) {
    case OverlayFilter::all: return QStringLiteral("all");
    case OverlayFilter::text: return QStringLiteral("text");
    case OverlayFilter::links: return QStringLiteral("links");
    case OverlayFilter::images: return QStringLiteral("images");
    case OverlayFilter::files: return QStringLiteral("files");
    }
    return QStringLiteral("all");
}

template <>
std::optional<OverlayFilter> fromString<OverlayFilter>(QStringView text)
{
    return enumFromString(text, allOverlayFilters);
}

std::optional<ContentTypeGroup> OverlayFilters::group(OverlayFilter filter)
{
    switch (filter) {
    case OverlayFilter::all: return std::nullopt;
    case OverlayFilter::text: return ContentTypeGroup::text;
    case OverlayFilter::links: return ContentTypeGroup::links;
    case OverlayFilter::images: return ContentTypeGroup::images;
    case OverlayFilter::files: return ContentTypeGroup::files;
    }
    return std::nullopt;
}

bool OverlayFilters::admits(OverlayFilter filter, ContentType type)
{
    // An empty group means no restriction, so `all` passes without the type being looked up;
    // `links` passes only a type whose info names the links group.
    const std::optional<ContentTypeGroup> admitted = group(filter);
    return !admitted || *admitted == contentTypeInfo(type).group;
}
