#pragma once

#include "Marbletab/Utilities/JSONDecodingError.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>

// One history item as it travels in an export file or the legacy history file. The content
// type stays the text that was read; turning it into a ContentType is the converter's job.
class ClipboardItemDTO {
public:
    explicit ClipboardItemDTO(QUuid id, QString content = {}, QString contentType = QStringLiteral("text"),
                              QDateTime timestamp = QDateTime::currentDateTimeUtc(),
                              std::optional<QDateTime> lastUsedAt = {}, qint64 useCount = 0,
                              bool isPinned = false, std::optional<QString> imageDataBase64 = {},
                              std::optional<QString> fileURL = {}, std::optional<QString> fileDisplayName = {},
                              QStringList tags = {}, QList<QUuid> collectionIDs = {},
                              std::optional<QString> sourceApp = {}, std::optional<QString> notes = {});

    // Fixed when the record is made.
    const QUuid& id() const { return id_; }

    QString content;
    QString contentType;
    QDateTime timestamp;
    std::optional<QDateTime> lastUsedAt;
    qint64 useCount = 0;
    bool isPinned = false;
    std::optional<QString> imageDataBase64;
    std::optional<QString> fileURL;
    std::optional<QString> fileDisplayName;
    QStringList tags;
    QList<QUuid> collectionIDs;
    std::optional<QString> sourceApp;
    std::optional<QString> notes;

    bool operator==(const ClipboardItemDTO&) const = default;

    // Members in sorted key order; fields without a value are left out.
    nlohmann::ordered_json toJSON() const;

    // Lenient: only `id` is required. Missing or null keys take their defaults (a missing
    // timestamp is the moment of reading). A value of the wrong type fails, defaulted keys
    // included. The image comes from `imageDataBase64` as text, else from the legacy
    // `imageData` bytes (decoded strictly, then written back as base64).
    static ClipboardItemDTO fromJSON(const nlohmann::json& object, const std::string& path);

    // The legacy history file: one array of item records, dates as ISO-8601 text.
    static DecodeResult<QList<ClipboardItemDTO>> decodeArray(const QByteArray& bytes);

private:
    QUuid id_;
};
