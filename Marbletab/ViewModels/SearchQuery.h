#pragma once

#include "Marbletab/Models/ClipboardItem.h"
#include "Marbletab/Utilities/DatePhraseDetector.h"
#include "Platform/ObjectStore/RowSet.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <span>
#include <vector>

// A query split into lowercase tags ("#" tokens, without duplicates) and the free words.
struct ParsedQuery {
    QStringList tags;
    QString text;
    bool isEmpty() const { return tags.isEmpty() && text.isEmpty(); }
    friend bool operator==(const ParsedQuery&, const ParsedQuery&) = default;
};

// A half-open span of time: `start` belongs to it, `end` does not.
struct DateRange {
    QDateTime start;
    QDateTime end;
    bool contains(const QDateTime& moment) const { return start <= moment && moment < end; }
    friend bool operator==(const DateRange&, const DateRange&) = default;
};

// The store rows of the items whose saved searchable texts (content, type label, tags, source
// application, notes) contain `needle` under the search's case-insensitive containment, exactly,
// asked about the rows `among` (sorted; rows outside it may be left out); nullopt when no such
// answer is available, and those items are tested by the rule. The answer speaks for the saved
// state only: an item with unsaved changes (or never stored) is always tested by the rule. The
// date phrase of a query is tested apart. With `unsearched`, rows whose texts are too long to
// answer for at once are put there and left out of the answer.
using SearchCandidates = std::function<std::optional<platform::RowSet>(
    const QString& needle, std::span<const qint64> among, std::vector<qint64>* unsearched)>;

// The rule of the search field: how a query reads and whether one item answers it.
struct SearchQuery {
    static ParsedQuery parse(const QString& query);
    // Whether the item's content, type label, tags, source application or notes hold `text`
    // (ignoring case), or it was copied within `dateRange`.
    static bool itemMatches(const ClipboardItem& item, const QString& text, const std::optional<DateRange>& dateRange);
    // Whether the item carries every one of the (lowercase) query tags, ignoring case.
    static bool itemHasAllTags(const QStringList& itemTags, const QStringList& queryTags);
    // The span a date phrase in `text` names, in the detector's calendar: the phrase's own
    // duration, an hour around a time of day, else the whole day.
    static std::optional<DateRange> dateRange(const QString& text, const DatePhraseDetector& detector);
};
