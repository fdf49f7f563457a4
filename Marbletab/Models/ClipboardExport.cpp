/*
 * Gathers items, snippets, groups and optional statistics into one export document and converts it
 * to and from JSON. Encoding builds the whole tree first and then turns it into bytes; decoding
 * parses the bytes, reads every member and constructs the document last, so no half-filled one
 * ever exists. Both directions fix the date form to ISO-8601, and the parts do their own
 * conversion.
 */
#include "Marbletab/Models/ClipboardExport.h"

#include "Marbletab/Utilities/JSONCoding.h"

ClipboardExport::ClipboardExport(QString version, QDateTime exportDate, QList<ClipboardItemDTO> items,
                                 QList<SnippetDTO> snippets, QList<ClipboardCollectionDTO> collections,
                                 std::optional<ClipboardStatistics> statistics)
    : version_(std::move(version))
    , exportDate_(std::move(exportDate))
    , items_(std::move(items))
    , snippets_(std::move(snippets))
    , collections_(std::move(collections))
    , statistics_(std::move(statistics))
{
}

nlohmann::ordered_json ClipboardExport::toJSON() const
{
    using C = JSONCoding;
    constexpr auto dates = JSONDateForm::iso8601;
    // An ordered object keeps keys as they are inserted, so the blocks below follow the alphabet:
    // a new key belongs at its sorted place, not at the end.
    nlohmann::ordered_json object = nlohmann::ordered_json::object();

    nlohmann::ordered_json collections = nlohmann::ordered_json::array();
    for (const auto& collection : collections_)
        collections.push_back(collection.toJSON(dates));
    object["collections"] = std::move(collections);

    object["exportDate"] = C::date(exportDate_, dates);

    nlohmann::ordered_json items = nlohmann::ordered_json::array();
    // Items are the one list whose toJSON is given no date form here.
    for (const auto& item : items_)
        items.push_back(item.toJSON());
    object["items"] = std::move(items);

    nlohmann::ordered_json snippets = nlohmann::ordered_json::array();
    for (const auto& snippet : snippets_)
        snippets.push_back(snippet.toJSON(dates));
    object["snippets"] = std::move(snippets);

    // Without statistics the key is left out altogether rather than written as null, which is why
    // fromJSON reads it as optional.
    if (statistics_)
        object["statistics"] = statistics_->toJSON(dates);
    object["version"] = C::text(version_);
    return object;
}

QByteArray ClipboardExport::encode() const
{
    return JSONCoding::dump(toJSON(), true);
}

ClipboardExport ClipboardExport::fromJSON(const nlohmann::json& value, const std::string& path)
{
    using C = JSONCoding;
    using Json = nlohmann::json;
    constexpr auto dates = JSONDateForm::iso8601;
    const C::ObjectReader r(value, path);

    // Field order decides which failure is reported first.
    QString version = r.string("version");
    QDateTime exportDate = r.date("exportDate", dates);
    // Each reader function receives the member's value along with its path, and passes that path
    // on so that a failure deep in a list can be located.
    auto items = r.value("items", [](const Json& array, const std::string& arrayPath) {
        return C::readArray<ClipboardItemDTO>(array, arrayPath, ClipboardItemDTO::fromJSON);
    });
    auto snippets = r.value("snippets", [](const Json& array, const std::string& arrayPath) {
        return C::readArray<SnippetDTO>(array, arrayPath, [](const Json& snippet, const std::string& snippetPath) {
            return SnippetDTO::fromJSON(snippet, snippetPath, dates);
        });
    });
    auto collections = r.value("collections", [](const Json& array, const std::string& arrayPath) {
        return C::readArray<ClipboardCollectionDTO>(array, arrayPath,
            [](const Json& collection, const std::string& collectionPath) {
                return ClipboardCollectionDTO::fromJSON(collection, collectionPath, dates);
            });
    });
    auto statistics = r.optional("statistics", [](const Json& object, const std::string& objectPath) {
        return ClipboardStatistics::fromJSON(object, objectPath, dates);
    });
    // The members are read into locals first because C++ leaves the evaluation order of
    // constructor arguments open, which would make the first reported failure unpredictable.
    return ClipboardExport(std::move(version), std::move(exportDate), std::move(items), std::move(snippets),
                           std::move(collections), std::move(statistics));
}

DecodeResult<ClipboardExport> ClipboardExport::decode(const QByteArray& bytes)
{
    return JSONCoding::decodeDocument<ClipboardExport>(bytes, [](const nlohmann::json& document) {
        // The empty path stands for the root of the document.
        return fromJSON(document, {});
    });
}
