#pragma once

#include "Marbletab/Utilities/JSONDecodingError.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUuid>

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>

// One retried insertion named in a recovery journal row: the model's plain type name, its id,
// and the recovery token stamped on it for the attempt (none when the model was deleted or
// taken out of its context before the attempt).
struct RecoveryJournalEntry {
    QString type;
    QUuid id;
    std::optional<QUuid> token;

    bool operator==(const RecoveryJournalEntry&) const = default;

    // {"type":…,"id":…,"token":…} in that order; "token" only when there is one.
    nlohmann::ordered_json toJSON() const;
    // Throws JSONDecodingError when "type" or "id" is missing or null, or any known key holds
    // a value of the wrong kind. A null "token" is no token; unknown keys are ignored.
    static RecoveryJournalEntry fromJSON(const nlohmann::json& object, const std::string& path);

    // The bytes of a journal row's `entries`: one compact JSON array, "[]" when empty.
    static QByteArray encode(const QList<RecoveryJournalEntry>& entries);
    static DecodeResult<QList<RecoveryJournalEntry>> decode(const QByteArray& bytes);
};
