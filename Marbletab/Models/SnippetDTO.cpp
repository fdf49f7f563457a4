/*
 * Converts snippet records to and from JSON. toJSON() and fromJSON() use the same key names, and a
 * record reads back properly only when both are given the same date form. decodeArray() reads a
 * whole document by applying fromJSON() to the elements of its root array.
 */
#include "Marbletab/Models/SnippetDTO.h"

#include "Marbletab/Utilities/JSONCoding.h"

SnippetDTO::SnippetDTO(QUuid id, QString name, QString content, QString category, QStringList tags,
                       QStringList placeholders, bool isFavorite, qint64 useCount,
                       std::optional<QDateTime> lastUsed, QDateTime createdAt)
    : name(std::move(name))
    , content(std::move(content))
    , category(std::move(category))
    , tags(std::move(tags))
    , placeholders(std::move(placeholders))
    , isFavorite(isFavorite)
    , useCount(useCount)
    , lastUsed(std::move(lastUsed))
    , createdAt(std::move(createdAt))
    , id_(id)
{
}

nlohmann::ordered_json SnippetDTO::toJSON(JSONDateForm dates) const
{
    using C = JSONCoding;
    // An ordered_json keeps keys in insertion order, so the sorted output depends on the order of
    // these statements. A new key has to be inserted at its alphabetical place.
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    object["category"] = C::text(category);
    object["content"] = C::text(content);
    object["createdAt"] = C::date(createdAt, dates);
    object["id"] = C::uuidText(id_);
    object["isFavorite"] = isFavorite;
    if (lastUsed)
        object["lastUsed"] = C::date(*lastUsed, dates);
    object["name"] = C::text(name);
    object["placeholders"] = C::stringArray(placeholders);
    object["tags"] = C::stringArray(tags);
    object["useCount"] = useCount;
    return object;
}

SnippetDTO SnippetDTO::fromJSON(const nlohmann::json& value, const std::string& path, JSONDateForm dates)
{
    const JSONCoding::ObjectReader r(value, path);
    // Field order decides which failure is reported first.
    const QUuid id = r.uuid("id");
    QString name = r.string("name");
    QString content = r.string("content");
    QString category = r.string("category");
    QStringList tags = r.stringArray("tags");
    QStringList placeholders = r.stringArray("placeholders");
    const bool isFavorite = r.boolean("isFavorite");
    const qint64 useCount = r.integer("useCount");
    // The one reader that accepts a missing key, matching toJSON(), which leaves `lastUsed` out
    // when it is not set.
    std::optional<QDateTime> lastUsed = r.optionalDate("lastUsed", dates);
    QDateTime createdAt = r.date("createdAt", dates);
    return SnippetDTO(id, std::move(name), std::move(content), std::move(category), std::move(tags),
                      std::move(placeholders), isFavorite, useCount, std::move(lastUsed), std::move(createdAt));
}

DecodeResult<QList<SnippetDTO>> SnippetDTO::decodeArray(const QByteArray& bytes, JSONDateForm dates)
{
    const auto read = [dates](const nlohmann::json& value, const std::string& path) { return fromJSON(value, path, dates); };
    return JSONCoding::decodeDocument<QList<SnippetDTO>>(bytes, [&read](const nlohmann::json& document) {
        // "snippets" is the path given for the root array; it is not looked up as a key in the
        // document.
        return JSONCoding::readArray<SnippetDTO>(document, "snippets", read);
    });
}
