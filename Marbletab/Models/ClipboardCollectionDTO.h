#pragma once

#include "Marbletab/Utilities/JSONDateForm.h"
#include "Marbletab/Utilities/JSONDecodingError.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>

#include <nlohmann/json_fwd.hpp>

#include <string>

// One group as it travels in an export file or the legacy "clipboardCollections" value. It has
// no system-group flag: the built-in Saved group is known by its fixed id.
class ClipboardCollectionDTO {
public:
    ClipboardCollectionDTO(QUuid id, QString name, QString icon, QString color, QList<QUuid> itemIDs,
                           QDateTime createdAt);

    // Fixed when the record is made.
    const QUuid& id() const { return id_; }

    QString name;
    QString icon;
    QString color;
    QList<QUuid> itemIDs;
    QDateTime createdAt;

    bool operator==(const ClipboardCollectionDTO&) const = default;

    nlohmann::ordered_json toJSON(JSONDateForm dates = JSONDateForm::iso8601) const;
    // Strict: every key is required; unknown keys (a system flag, say) are ignored.
    static ClipboardCollectionDTO fromJSON(const nlohmann::json& object, const std::string& path, JSONDateForm dates);
    static DecodeResult<QList<ClipboardCollectionDTO>> decodeArray(const QByteArray& bytes, JSONDateForm dates);

private:
    QUuid id_;
};
