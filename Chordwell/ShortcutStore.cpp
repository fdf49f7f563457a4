/*
 * Converts between the stored bytes and a list of action and shortcut pairs, held as one flat JSON
 * array: name, record, name, record. Decoding is all or nothing, so one bad pair discards the
 * pairs read before it. Both directions return nullopt on failure and write the reason through the
 * error pointer, which must not be null.
 */
#include "Chordwell/ShortcutStore.h"

#include <nlohmann/json.hpp>

namespace chordwell {

std::optional<std::vector<StoredShortcutPair>> decodeStoredShortcutPairs(
    const QByteArray& data, const std::function<bool(const QString&)>& isKnownAction, QString* error)
{
    auto fail = [error](const QString& message) -> std::optional<std::vector<StoredShortcutPair>> {
        *error = message;
        return std::nullopt;
    };
    // With exceptions turned off, malformed input yields a discarded value, which the next check
    // turns into an error.
    const auto json = nlohmann::ordered_json::parse(data.constBegin(), data.constEnd(), nullptr, false);
    if (json.is_discarded())
        return fail(QStringLiteral("stored shortcuts are not JSON"));
    if (!json.is_array())
        return fail(QStringLiteral("stored shortcuts are not an array"));
    // An even count is what makes reading element i + 1 in the loop valid; an empty array passes
    // and gives an empty list.
    if (json.size() % 2 != 0)
        return fail(QStringLiteral("stored shortcuts have an odd number of elements"));
    std::vector<StoredShortcutPair> pairs;
    for (size_t i = 0; i < json.size(); i += 2) {
        if (!json[i].is_string())
            return fail(QStringLiteral("element %1 is not an action name").arg(i));
        const QString raw = QString::fromStdString(json[i].get<std::string>());
        // The callback runs once per pair and before the record is parsed. decodeShortcutPairs
        // relies on this: it collects one action per call and later matches them to the pairs by
        // index.
        if (!isKnownAction(raw))
            return fail(QStringLiteral("unknown action \"%1\"").arg(raw));
        QString recordError;
        const auto shortcut = CustomKeyboardShortcut::fromJson(json[i + 1], &recordError);
        if (!shortcut)
            return fail(QStringLiteral("shortcut of \"%1\": %2").arg(raw, recordError));
        pairs.push_back({raw, *shortcut});
    }
    return pairs;
}

std::optional<QByteArray> encodeStoredShortcutPairs(const std::vector<StoredShortcutPair>& pairs, QString* error)
{
    nlohmann::ordered_json array = nlohmann::ordered_json::array();
    for (const StoredShortcutPair& pair : pairs) {
        array.push_back(pair.rawValue.toStdString());
        array.push_back(pair.shortcut.toJson());
    }
    std::string text;
    // dump throws when a string is not valid UTF-8; catching it here makes that an ordinary error
    // result.
    try {
        text = array.dump();
    } catch (const nlohmann::json::exception& e) {
        *error = QString::fromUtf8(e.what());
        return std::nullopt;
    }
    // Escape "/" as the stored values always had it ("/" occurs only inside strings here).
    QByteArray bytes = QByteArray::fromStdString(text);
    // The replacement is a backslash and a slash, so a/b is stored as a\/b; a JSON parser reads it
    // back as a/b.
    bytes.replace("/", "\\/");
    return bytes;
}

} // namespace chordwell
