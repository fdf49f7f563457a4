#include "Marbletab/Models/ClipboardItemDTO.h"

#include "Marbletab/Utilities/JSONCoding.h"

ClipboardItemDTO::ClipboardItemDTO(QUuid id, QString content, QString contentType, QDateTime timestamp,
                                   std::optional<QDateTime> lastUsedAt, qint64 useCount, bool isPinned,
                                   std::optional<QString> imageDataBase64, std::optional<QString> fileURL,
                                   std::optional<QString> fileDisplayName, QStringList tags,
                                   QList<QUuid> collectionIDs, std::optional<QString> sourceApp,
                                   std::optional<QString> notes)
    : content(std::move(content))
    , contentType(std::move(contentType))
    , timestamp(std::move(timestamp))
    , lastUsedAt(std::move(lastUsedAt))
    , useCount(useCount)
    , isPinned(isPinned)
    , imageDataBase64(std::move(imageDataBase64))
    , fileURL(std::move(fileURL))
    , fileDisplayName(std::move(fileDisplayName))
    , tags(std::move(tags))
    , collectionIDs(std::move(collectionIDs))
    , sourceApp(std::move(sourceApp))
    , notes(std::move(notes))
    , id_(id)
{
}

nlohmann::ordered_json ClipboardItemDTO::toJSON() const
{
    using C = JSONCoding;
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    object["collectionIDs"] = C::uuidArray(collectionIDs);
    object["content"] = C::text(content);
    object["contentType"] = C::text(contentType);
    if (fileDisplayName)
        object["fileDisplayName"] = C::text(*fileDisplayName);
    if (fileURL)
        object["fileURL"] = C::text(*fileURL);
    object["id"] = C::uuidText(id_);
    if (imageDataBase64)
        object["imageDataBase64"] = C::text(*imageDataBase64);
    object["isPinned"] = isPinned;
    if (lastUsedAt)
        object["lastUsedAt"] = C::date(*lastUsedAt, JSONDateForm::iso8601);
    if (notes)
        object["notes"] = C::text(*notes);
    if (sourceApp)
        object["sourceApp"] = C::text(*sourceApp);
    object["tags"] = C::stringArray(tags);
    object["timestamp"] = C::date(timestamp, JSONDateForm::iso8601);
    object["useCount"] = useCount;
    return object;
}

ClipboardItemDTO ClipboardItemDTO::fromJSON(const nlohmann::json& value, const std::string& path)
{
    using C = JSONCoding;
    const auto& object = C::object(value, path);
    const auto at = [&](const char* key) { return C::member(path, key); };
    const auto optionalString = [&](const char* key) -> std::optional<QString> {
        if (const auto* member = C::optionalMember(object, key))
            return C::readString(*member, at(key));
        return std::nullopt;
    };

    // Read in this order so that the first failure reported is the first key in it.
    ClipboardItemDTO item(C::readUUID(C::requiredMember(object, "id", path), at("id")));
    if (const auto* member = C::optionalMember(object, "content"))
        item.content = C::readString(*member, at("content"));
    if (const auto* member = C::optionalMember(object, "contentType"))
        item.contentType = C::readString(*member, at("contentType"));
    if (const auto* member = C::optionalMember(object, "timestamp"))
        item.timestamp = C::readDate(*member, at("timestamp"), JSONDateForm::iso8601);
    else
        item.timestamp = QDateTime::currentDateTimeUtc();
    if (const auto* member = C::optionalMember(object, "lastUsedAt"))
        item.lastUsedAt = C::readDate(*member, at("lastUsedAt"), JSONDateForm::iso8601);
    if (const auto* member = C::optionalMember(object, "useCount"))
        item.useCount = C::readInteger(*member, at("useCount"));
    if (const auto* member = C::optionalMember(object, "isPinned"))
        item.isPinned = C::readBool(*member, at("isPinned"));
    item.fileURL = optionalString("fileURL");
    item.fileDisplayName = optionalString("fileDisplayName");
    if (const auto* member = C::optionalMember(object, "tags"))
        item.tags = C::readStringArray(*member, at("tags"));
    if (const auto* member = C::optionalMember(object, "collectionIDs"))
        item.collectionIDs = C::readUUIDArray(*member, at("collectionIDs"));
    item.sourceApp = optionalString("sourceApp");
    item.notes = optionalString("notes");

    // The current key wins outright; the legacy bytes are not even looked at beside it.
    if (const auto* member = C::optionalMember(object, "imageDataBase64"))
        item.imageDataBase64 = C::readString(*member, at("imageDataBase64"));
    else if (const auto* legacy = C::optionalMember(object, "imageData"))
        item.imageDataBase64 = QString::fromLatin1(C::readBase64(*legacy, at("imageData")).toBase64());
    return item;
}

DecodeResult<QList<ClipboardItemDTO>> ClipboardItemDTO::decodeArray(const QByteArray& bytes)
{
    return JSONCoding::decodeDocument<QList<ClipboardItemDTO>>(bytes, [](const nlohmann::json& document) {
        return JSONCoding::readArray<ClipboardItemDTO>(document, "items", fromJSON);
    });
}
