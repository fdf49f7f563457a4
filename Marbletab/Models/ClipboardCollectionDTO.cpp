/*
 * Carries one group between memory and JSON. Writing and reading use the same six keys and take
 * the date form as an argument, so the caller has to read with the form that was used for writing.
 * An array is decoded by applying the single-group reader to each element.
 */
#include "Marbletab/Models/ClipboardCollectionDTO.h"

#include "Marbletab/Utilities/JSONCoding.h"

// In each initializer the name outside the parentheses is the member and the one inside is the
// parameter. id_ comes last because members are initialized in the order of their declaration.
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
    // ordered_json keeps the order of insertion, so these lines stay in alphabetical order to give
    // sorted keys.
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
    const JSONCoding::ObjectReader r(value, path);
    // Field order decides which failure is reported first.
    const QUuid id = r.uuid("id");
    QString name = r.string("name");
    QString icon = r.string("icon");
    QString color = r.string("color");
    QList<QUuid> itemIDs = r.uuidArray("itemIDs");
    QDateTime createdAt = r.date("createdAt", dates);
    return ClipboardCollectionDTO(id, std::move(name), std::move(icon), std::move(color), std::move(itemIDs),
                                  std::move(createdAt));
}

DecodeResult<QList<ClipboardCollectionDTO>> ClipboardCollectionDTO::decodeArray(const QByteArray& bytes,
                                                                                JSONDateForm dates)
{
    const auto read = [dates](const nlohmann::json& value, const std::string& path) { return fromJSON(value, path, dates); };
    // The inner function holds `read` by reference, so it may only run during this call.
    return JSONCoding::decodeDocument<QList<ClipboardCollectionDTO>>(bytes, [&read](const nlohmann::json& document) {
        return JSONCoding::readArray<ClipboardCollectionDTO>(document, "collections", read);
    });
}
