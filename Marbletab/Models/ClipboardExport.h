#pragma once

#include "Marbletab/Models/ClipboardCollectionDTO.h"
#include "Marbletab/Models/ClipboardItemDTO.h"
#include "Marbletab/Models/ClipboardStatistics.h"
#include "Marbletab/Models/SnippetDTO.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// The document of a JSON export file. Every field is fixed when it is made.
class ClipboardExport {
public:
    // What the writer puts in `version`; readers accept any text.
    static inline const QString currentVersion = QStringLiteral("1.0");

    ClipboardExport(QString version, QDateTime exportDate, QList<ClipboardItemDTO> items,
                    QList<SnippetDTO> snippets, QList<ClipboardCollectionDTO> collections,
                    std::optional<ClipboardStatistics> statistics);

    const QString& version() const { return version_; }
    const QDateTime& exportDate() const { return exportDate_; }
    const QList<ClipboardItemDTO>& items() const { return items_; }
    const QList<SnippetDTO>& snippets() const { return snippets_; }
    const QList<ClipboardCollectionDTO>& collections() const { return collections_; }
    const std::optional<ClipboardStatistics>& statistics() const { return statistics_; }

    bool operator==(const ClipboardExport&) const = default;

    // Members in sorted key order, dates as ISO-8601 text; `statistics` only when present.
    nlohmann::ordered_json toJSON() const;
    // The file's bytes: indented UTF-8 JSON.
    QByteArray encode() const;

    // Strict for the document, the snippets, the groups and the statistics; lenient for each
    // item. One failing element fails the whole document.
    static ClipboardExport fromJSON(const nlohmann::json& object, const std::string& path);
    // Reads a whole export file. Anything that is not one complete, well-typed document gives
    // the error value, never a partial result.
    static DecodeResult<ClipboardExport> decode(const QByteArray& bytes);

private:
    QString version_;
    QDateTime exportDate_;
    QList<ClipboardItemDTO> items_;
    QList<SnippetDTO> snippets_;
    QList<ClipboardCollectionDTO> collections_;
    std::optional<ClipboardStatistics> statistics_;
};
