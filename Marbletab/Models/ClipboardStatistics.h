#pragma once

#include "Marbletab/Models/ContentType.h"
#include "Marbletab/Utilities/JSONDateForm.h"
#include "Marbletab/Utilities/JSONDecodingError.h"

#include <QByteArray>
#include <QDateTime>
#include <QMap>
#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>

// The usage counters: a plain value, kept in the settings domain and embedded in JSON exports.
// A default-made record is the empty one: every counter 0, no most-copied type, empty maps.
struct ClipboardStatistics {
    qint64 totalClipboards = 0;
    qint64 todayClipboards = 0;
    qint64 thisWeekClipboards = 0;
    qint64 thisMonthClipboards = 0;
    std::optional<ContentType> mostCopiedType;
    QMap<ContentType, qint64> typeDistribution;
    QMap<int, qint64> hourlyDistribution;   // hour of the day (0–23) → count
    QMap<QDateTime, qint64> dailyHistory;   // start of a local day → count
    double averageContentLength = 0;
    qint64 longestContent = 0;              // 0: none measured yet
    qint64 shortestContent = 0;             // 0: none measured yet
    QMap<QString, qint64> mostUsedApps;
    qint64 searchCount = 0;
    qint64 pasteCount = 0;

    bool operator==(const ClipboardStatistics&) const = default;

    // Members in sorted key order; `mostCopiedType` only when set. `typeDistribution` and
    // `dailyHistory` are flat arrays alternating key and count, `hourlyDistribution` an object
    // keyed by the hour in decimal, `mostUsedApps` an object keyed by name. Days are written
    // in `dates`' form.
    nlohmann::ordered_json toJSON(JSONDateForm dates) const;
    // Every key but `mostCopiedType` is required. Fails on a wrong JSON type, a count that is
    // not a whole number, a content-type name that is none of the eight, a flat array of odd
    // length, an hour that is not a decimal integer, or a day not in `dates`' form.
    static ClipboardStatistics fromJSON(const nlohmann::json& object, const std::string& path, JSONDateForm dates);

    // The settings-domain form: compact JSON, days as seconds since 2001-01-01 UTC.
    QByteArray encodeForSettings() const;
    static DecodeResult<ClipboardStatistics> decodeFromSettings(const QByteArray& bytes);
};
