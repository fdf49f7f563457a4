/*
 * Turns journal entries into compact JSON bytes and back. Encoding gathers each entry's object
 * into one array, and decoding runs the same entry reader over the elements of the parsed
 * document, so both directions have to agree on the key names.
 */
#include "Marbletab/Persistence/RecoveryJournalEntry.h"

#include "Marbletab/Utilities/JSONCoding.h"

nlohmann::ordered_json RecoveryJournalEntry::toJSON() const
{
    // An ordered object keeps insertion order, so the assignments below fix the key order in the
    // stored bytes; nlohmann's plain json would sort them and put "id" first.
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    object["type"] = JSONCoding::text(type);
    object["id"] = JSONCoding::uuidText(id);
    if (token)
        object["token"] = JSONCoding::uuidText(*token);
    return object;
}

RecoveryJournalEntry RecoveryJournalEntry::fromJSON(const nlohmann::json& value, const std::string& path)
{
    const JSONCoding::ObjectReader r(value, path);
    return {r.string("type"), r.uuid("id"), r.optional("token", JSONCoding::readUUID)};
}

QByteArray RecoveryJournalEntry::encode(const QList<RecoveryJournalEntry>& entries)
{
    nlohmann::ordered_json array = nlohmann::ordered_json::array();
    for (const auto& entry : entries)
        array.push_back(entry.toJSON());
    return JSONCoding::dump(array, false);
}

DecodeResult<QList<RecoveryJournalEntry>> RecoveryJournalEntry::decode(const QByteArray& bytes)
{
    return JSONCoding::decodeDocument<QList<RecoveryJournalEntry>>(bytes, [](const nlohmann::json& document) {
        return JSONCoding::readArray<RecoveryJournalEntry>(document, "entries", fromJSON);
    });
}
