#include "Marbletab/Models/ClipboardExport.h"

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
    nlohmann::ordered_json object = nlohmann::ordered_json::object();

    nlohmann::ordered_json collections = nlohmann::ordered_json::array();
    for (const auto& collection : collections_)
        collections.push_back(collection.toJSON(dates));
    object["collections"] = std::move(collections);

    object["exportDate"] = C::date(exportDate_, dates);

    nlohmann::ordered_json items = nlohmann::ordered_json::array();
    for (const auto& item : items_)
        items.push_back(item.toJSON());
    object["items"] = std::move(items);

    nlohmann::ordered_json snippets = nlohmann::ordered_json::array();
    for (const auto& snippet : snippets_)
        snippets.push_back(snippet.toJSON(dates));
    object["snippets"] = std::move(snippets);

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
    constexpr auto dates = JSONDateForm::iso8601;
    const auto& object = C::object(value, path);
    const auto at = [&](const char* key) { return C::member(path, key); };
    const auto required = [&](const char* key) -> const nlohmann::json& { return C::requiredMember(object, key, path); };

    QString version = C::readString(required("version"), at("version"));
    QDateTime exportDate = C::readDate(required("exportDate"), at("exportDate"), dates);
    auto items = C::readArray<ClipboardItemDTO>(required("items"), at("items"), ClipboardItemDTO::fromJSON);
    auto snippets = C::readArray<SnippetDTO>(required("snippets"), at("snippets"),
        [](const nlohmann::json& snippet, const std::string& snippetPath) {
            return SnippetDTO::fromJSON(snippet, snippetPath, dates);
        });
    auto collections = C::readArray<ClipboardCollectionDTO>(required("collections"), at("collections"),
        [](const nlohmann::json& collection, const std::string& collectionPath) {
            return ClipboardCollectionDTO::fromJSON(collection, collectionPath, dates);
        });
    std::optional<ClipboardStatistics> statistics;
    if (const auto* member = C::optionalMember(object, "statistics"))
        statistics = ClipboardStatistics::fromJSON(*member, at("statistics"), dates);
    return ClipboardExport(std::move(version), std::move(exportDate), std::move(items), std::move(snippets),
                           std::move(collections), std::move(statistics));
}

DecodeResult<ClipboardExport> ClipboardExport::decode(const QByteArray& bytes)
{
    return JSONCoding::decodeDocument<ClipboardExport>(bytes, [](const nlohmann::json& document) {
        return fromJSON(document, {});
    });
}
