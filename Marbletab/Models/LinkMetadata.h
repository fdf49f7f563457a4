#pragma once

#include "Marbletab/Utilities/JSONDecodingError.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <optional>

// The small preview record of a link: what the link card shows.
struct LinkMetadata {
    // The URL text exactly as it was asked for.
    QString url;
    std::optional<QString> title;
    // Not filled by the preview service; kept in the stored form.
    std::optional<QString> description;
    std::optional<QString> imageURL;
    // The host of the requested URL.
    std::optional<QString> siteName;

    friend bool operator==(const LinkMetadata&, const LinkMetadata&) = default;

    using Cache = QHash<QString, LinkMetadata>;

    // A page title as it may be kept and shown: white space folded to single spaces, without the
    // controls that reorder text (withoutReorderingControls()), at most maxTitleLength characters
    // (a longer one is cut and ends in "…"); none when nothing is left.
    static std::optional<QString> displayableTitle(QStringView title);
    static constexpr qsizetype maxTitleLength = 1000;

    // The stored form of a whole cache: one JSON object whose member names are the URL texts and
    // whose values are records with "url" and, when they have a value, "title", "description",
    // "imageURL" and "siteName".
    static QByteArray encodeCache(const Cache& cache);
    // Reads the stored form as one: any record that fails (no "url", a non-string value) fails
    // the whole document. Absent or null optional keys read as no value; unknown keys are ignored.
    static DecodeResult<Cache> decodeCache(const QByteArray& bytes);
};
