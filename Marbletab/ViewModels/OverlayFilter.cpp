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

const QHash<OverlayFilter, QSet<ContentType>>& OverlayFilters::buckets()
{
    static const QHash<OverlayFilter, QSet<ContentType>> table{
        {OverlayFilter::text,
         {ContentType::text, ContentType::code, ContentType::color, ContentType::email, ContentType::phone}},
        {OverlayFilter::links, {ContentType::url}},
        {OverlayFilter::images, {ContentType::image}},
        {OverlayFilter::files, {ContentType::file}},
    };
    return table;
}

bool OverlayFilters::admits(OverlayFilter filter, ContentType type)
{
    const auto& table = buckets();
    const auto bucket = table.constFind(filter);
    return bucket == table.constEnd() || bucket->contains(type);
}
