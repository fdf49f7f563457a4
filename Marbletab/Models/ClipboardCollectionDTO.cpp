#include "Marbletab/Models/ClipboardCollectionDTO.h"

ClipboardCollectionDTO::ClipboardCollectionDTO(QUuid id, QString name, QString icon, QString color,
                                               QList<QUuid> itemIDs, QDateTime createdAt)
    : name(std::move(name))
    , icon(std::move(icon))
    , color(std::move(color))
    , itemIDs(std::move(itemIDs))
    , createdAt(std::move(createdAt))
    , id_(id)
{
}

nlohmann::ordered_json ClipboardCollectionDTO::toJSON(JSONDateForm dates) const
{
    using C = JSONCoding;
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    object["color"] = C::text(color);
    object["createdAt"] = C::date(createdAt, dates);
    object["icon"] = C::text(icon);
    object["id"] = C::uuidText(id_);
    object["itemIDs"] = C::uuidArray(itemIDs);
    object["name"] = C::text(name);
    return object;
}

ClipboardCollectionDTO ClipboardCollectionDTO::fromJSON(const nlohmann::json& value, const std::string& path,
                                                        JSONDateForm dates)
{
    using C = JSONCoding;
    const auto& object = C::object(value, path);
    const auto at = [&](const char* key) { return C::member(path, key); };
    const auto required = [&](const char* key) -> const nlohmann::json& { return C::requiredMember(object, key, path); };

    const QUuid id = C::readUUID(required("id"), at("id"));
    QString name = C::readString(required("name"), at("name"));
    QString icon = C::readString(required("icon"), at("icon"));
    QString color = C::readString(required("color"), at("color"));
    QList<QUuid> itemIDs = C::readUUIDArray(required("itemIDs"), at("itemIDs"));
    QDateTime createdAt = C::readDate(required("createdAt"), at("createdAt"), dates);
    return ClipboardCollectionDTO(id, std::move(name), std::move(icon), std::move(color), std::move(itemIDs),
                                  std::move(createdAt));
}

DecodeResult<QList<ClipboardCollectionDTO>> ClipboardCollectionDTO::decodeArray(const QByteArray& bytes,
                                                                                JSONDateForm dates)
{
    const auto read = [dates](const nlohmann::json& value, const std::string& path) { return fromJSON(value, path, dates); };
    return JSONCoding::decodeDocument<QList<ClipboardCollectionDTO>>(bytes, [&read](const nlohmann::json& document) {
        return JSONCoding::readArray<ClipboardCollectionDTO>(document, "collections", read);
    });
}
