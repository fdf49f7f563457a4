/*
 * Converts one history record to and from JSON, and reads a whole array of them. Reading goes from
 * decodeArray, which has the bytes parsed, through readArray, which hands the elements to fromJSON
 * together with a path for error messages; fromJSON then takes the keys one at a time through an
 * ObjectReader. Writing is toJSON alone, one record per call. The two directions are not mirror
 * images: the legacy image key is read but never written.
 */
#include "Marbletab/Models/ClipboardItemDTO.h"

#include "Marbletab/Utilities/JSONCoding.h"

// `id_` comes last because the class declares it last; members are built in declaration order
// whatever this list says.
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
    // An ordered_json keeps keys as they are inserted, so the output is sorted only because the
    // lines below are; a new key goes in at its alphabetical place, not at the end.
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
    const C::ObjectReader r(value, path);
    constexpr auto iso = JSONDateForm::iso8601;

    // Read in this order so that the first failure reported is the first key in it.
    ClipboardItemDTO item(r.uuid("id"));
    // The id has no setter, so it had to be read before the record could exist; the other fields
    // are assigned over the constructor's defaults.
    item.content = r.optional("content", C::readString).value_or(QString());
    item.contentType = r.optional("contentType", C::readString).value_or(QStringLiteral("text"));
    // A record without a timestamp takes the moment it is itself read.
    item.timestamp = r.optionalDate("timestamp", iso).value_or(QDateTime::currentDateTimeUtc());
    item.lastUsedAt = r.optionalDate("lastUsedAt", iso);
    item.useCount = r.optional("useCount", C::readInteger).value_or(0);
    item.isPinned = r.optional("isPinned", C::readBool).value_or(false);
    item.fileURL = r.optional("fileURL", C::readString);
    item.fileDisplayName = r.optional("fileDisplayName", C::readString);
    item.tags = r.optional("tags", C::readStringArray).value_or(QStringList());
    item.collectionIDs = r.optional("collectionIDs", C::readUUIDArray).value_or(QList<QUuid>());
    item.sourceApp = r.optional("sourceApp", C::readString);
    item.notes = r.optional("notes", C::readString);

    // The current key wins outright; the legacy bytes are not even looked at beside it.
    item.imageDataBase64 = r.optional("imageDataBase64", C::readString);
    // The test is for a value, not for text, so a present but empty `imageDataBase64` still keeps
    // the legacy key out. Base64 is plain ASCII, which makes the Latin-1 conversion lossless: the
    // legacy bytes of "Man" end up as "TWFu".
    if (!item.imageDataBase64) {
        if (const auto legacy = r.optional("imageData", C::readBase64))
            item.imageDataBase64 = QString::fromLatin1(legacy->toBase64());
    }
    return item;
}

DecodeResult<QList<ClipboardItemDTO>> ClipboardItemDTO::decodeArray(const QByteArray& bytes)
{
    // `items` only names the root of the error paths; the document itself is the array.
    return JSONCoding::decodeDocument<QList<ClipboardItemDTO>>(bytes, [](const nlohmann::json& document) {
        return JSONCoding::readArray<ClipboardItemDTO>(document, "items", fromJSON);
    });
}
