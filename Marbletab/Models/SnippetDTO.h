#pragma once

#include "Marbletab/Utilities/JSONDateForm.h"
#include "Marbletab/Utilities/JSONDecodingError.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>

// One snippet as it travels in an export file or the legacy "savedSnippets" value.
class SnippetDTO {
public:
    SnippetDTO(QUuid id, QString name, QString content, QString category, QStringList tags,
               QStringList placeholders, bool isFavorite, qint64 useCount,
               std::optional<QDateTime> lastUsed, QDateTime createdAt);

    // Fixed when the record is made.
    const QUuid& id() const { return id_; }

    QString name;
    QString content;
    QString category;
    QStringList tags;
    QStringList placeholders;
    bool isFavorite = false;
    qint64 useCount = 0;
    std::optional<QDateTime> lastUsed;
    QDateTime createdAt;

    bool operator==(const SnippetDTO&) const = default;

    // Members in sorted key order; `lastUsed` only when set.
    nlohmann::ordered_json toJSON(JSONDateForm dates = JSONDateForm::iso8601) const;
    // Strict: every key but `lastUsed` is required; a wrong type or form fails.
    static SnippetDTO fromJSON(const nlohmann::json& object, const std::string& path, JSONDateForm dates);
    // One array of snippet records (the legacy settings value uses reference seconds).
    static DecodeResult<QList<SnippetDTO>> decodeArray(const QByteArray& bytes, JSONDateForm dates);

private:
    QUuid id_;
};
