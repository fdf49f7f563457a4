#include "Marbletab/Models/SnippetDTO.h"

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
    using C = JSONCoding;
    const auto& object = C::object(value, path);
    const auto at = [&](const char* key) { return C::member(path, key); };
    const auto required = [&](const char* key) -> const nlohmann::json& { return C::requiredMember(object, key, path); };

    // Field order decides which failure is reported first.
    const QUuid id = C::readUUID(required("id"), at("id"));
    QString name = C::readString(required("name"), at("name"));
    QString content = C::readString(required("content"), at("content"));
    QString category = C::readString(required("category"), at("category"));
    QStringList tags = C::readStringArray(required("tags"), at("tags"));
    QStringList placeholders = C::readStringArray(required("placeholders"), at("placeholders"));
    const bool isFavorite = C::readBool(required("isFavorite"), at("isFavorite"));
    const qint64 useCount = C::readInteger(required("useCount"), at("useCount"));
    std::optional<QDateTime> lastUsed;
    if (const auto* member = C::optionalMember(object, "lastUsed"))
        lastUsed = C::readDate(*member, at("lastUsed"), dates);
    QDateTime createdAt = C::readDate(required("createdAt"), at("createdAt"), dates);
    return SnippetDTO(id, std::move(name), std::move(content), std::move(category), std::move(tags),
                      std::move(placeholders), isFavorite, useCount, std::move(lastUsed), std::move(createdAt));
}

DecodeResult<QList<SnippetDTO>> SnippetDTO::decodeArray(const QByteArray& bytes, JSONDateForm dates)
{
    const auto read = [dates](const nlohmann::json& value, const std::string& path) { return fromJSON(value, path, dates); };
    return JSONCoding::decodeDocument<QList<SnippetDTO>>(bytes, [&read](const nlohmann::json& document) {
        return JSONCoding::readArray<SnippetDTO>(document, "snippets", read);
    });
}
