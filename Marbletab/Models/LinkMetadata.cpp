/*
 * Cleans page titles for display and converts the link cache to and from one JSON document.
 * Encoding leaves out fields without a value, and decoding reads a missing key as no value, so a
 * record survives the round trip.
 */
#include "Marbletab/Models/LinkMetadata.h"

#include "Marbletab/Utilities/JSONCoding.h"
#include "Marbletab/Utilities/TextUtilities.h"

namespace {

void putOptional(nlohmann::ordered_json& record, const char* key, const std::optional<QString>& value)
{
    if (value)
        record[key] = JSONCoding::text(*value);
}

} // namespace

std::optional<QString> LinkMetadata::displayableTitle(QStringView title)
{
    // The controls go first, so that blanks on either side of a removed one still fold into a
    // single space.
    QString shown = withoutReorderingControls(title).simplified();
    if (shown.isEmpty())
        return std::nullopt;
    if (shown.size() > maxTitleLength) {
        // One place is kept for the ellipsis: with a limit of 1000, at most 999 UTF-16 units of
        // the title stay. If the last of these is a high surrogate, the cut moves to 998 so that
        // the pair is not split.
        qsizetype cut = maxTitleLength - 1;
        if (shown.at(cut - 1).isHighSurrogate())
            --cut; // never half a character
        shown = shown.left(cut).trimmed() + QChar(0x2026);
    }
    return shown;
}

QByteArray LinkMetadata::encodeCache(const Cache& cache)
{
    nlohmann::ordered_json document = nlohmann::ordered_json::object();
    // QHash has no fixed order, so equal caches may be written with their records in different
    // orders; the keys inside a record keep the order below.
    for (auto it = cache.constBegin(); it != cache.constEnd(); ++it) {
        const LinkMetadata& metadata = it.value();
        nlohmann::ordered_json record = nlohmann::ordered_json::object();
        record["url"] = JSONCoding::text(metadata.url);
        putOptional(record, "title", metadata.title);
        putOptional(record, "description", metadata.description);
        putOptional(record, "imageURL", metadata.imageURL);
        putOptional(record, "siteName", metadata.siteName);
        document[JSONCoding::text(it.key())] = std::move(record);
    }
    return JSONCoding::dump(document, false);
}

DecodeResult<LinkMetadata::Cache> LinkMetadata::decodeCache(const QByteArray& bytes)
{
    return JSONCoding::decodeDocument<Cache>(bytes, [](const JSONCoding::Json& document) {
        const JSONCoding::Json& members = JSONCoding::object(document, "");
        Cache cache;
        cache.reserve(qsizetype(members.size()));
        for (auto it = members.begin(); it != members.end(); ++it) {
            const JSONCoding::ObjectReader record(it.value(), JSONCoding::member("", it.key().c_str()));
            LinkMetadata metadata;
            metadata.url = record.string("url");
            metadata.title = record.optional("title", JSONCoding::readString);
            metadata.description = record.optional("description", JSONCoding::readString);
            metadata.imageURL = record.optional("imageURL", JSONCoding::readString);
            metadata.siteName = record.optional("siteName", JSONCoding::readString);
            // The member name becomes the cache key and is not compared with the record's own
            // "url".
            cache.insert(QString::fromStdString(it.key()), std::move(metadata));
        }
        return cache;
    });
}
