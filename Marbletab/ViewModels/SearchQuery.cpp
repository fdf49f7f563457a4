/*
 * Splits a typed query into tags and free words and decides, one item at a time, whether its
 * texts, tags or copy time answer it. parse() lowercases the query's tags, and itemHasAllTags()
 * relies on that, since it lowers only the item's side. dateRange() turns a date phrase into the
 * half-open span that itemMatches() tries last. Nothing is remembered between calls.
 */
#include "Marbletab/ViewModels/SearchQuery.h"

#include "Marbletab/Utilities/TextUtilities.h"
#include "Platform/CaseFolding.h"

#include <algorithm>

namespace {

// The free text is never empty here: an empty needle is contained in nothing.
bool holds(const QString& haystack, const QString& needle)
{
    return platform::containsIgnoringCase(haystack, needle);
}

} // namespace

ParsedQuery SearchQuery::parse(const QString& query)
{
    ParsedQuery parsed;
    QStringList words;
    for (const QStringView piece : splitWords(query)) {
        if (!piece.startsWith(QLatin1Char('#'))) {
            words.append(piece.toString());
            continue;
        }
        // A lone "#" is dropped: it becomes neither a tag nor a word.
        if (piece.size() == 1)
            continue;
        // Lowered before the duplicate check, so "Foo #Work bar #work" gives the single tag "work"
        // and the text "Foo bar".
        const QString tag = piece.mid(1).toString().toLower();
        if (!parsed.tags.contains(tag))
            parsed.tags.append(tag);
    }
    parsed.text = words.join(QLatin1Char(' '));
    return parsed;
}

bool SearchQuery::itemMatches(const ClipboardItem& item, const QString& text, const std::optional<DateRange>& dateRange)
{
    // With an empty text only the date range can accept the item.
    if (!text.isEmpty()) {
        if (holds(item.content(), text) || holds(item.typeLabel(), text))
            return true;
        const QStringList tags = item.tags();
        if (std::any_of(tags.begin(), tags.end(), [&](const QString& tag) { return holds(tag, text); }))
            return true;
        if (holds(item.sourceApp().value_or(QString()), text) || holds(item.notes().value_or(QString()), text))
            return true;
    }
    return dateRange && dateRange->contains(item.timestamp());
}

bool SearchQuery::itemHasAllTags(const QStringList& itemTags, const QStringList& queryTags)
{
    if (queryTags.isEmpty())
        return true;
    QStringList lowered;
    lowered.reserve(itemTags.size());
    for (const QString& tag : itemTags)
        lowered.append(tag.toLower());
    return std::all_of(queryTags.begin(), queryTags.end(), [&](const QString& tag) { return lowered.contains(tag); });
}

std::optional<DateRange> SearchQuery::dateRange(const QString& text, const DatePhraseDetector& detector)
{
    const QStringView trimmed = trimmedWhitespace(text);
    if (graphemeCountUpTo(trimmed, 3) < 3)
        return std::nullopt;
    const auto match = detector.firstMatch(trimmed);
    if (!match || !match->date.isValid())
        return std::nullopt;
    // A phrase with its own length is taken as it stands, before any guess from its wording.
    if (match->durationSeconds > 0)
        return DateRange{match->date, match->date.addMSecs(qint64(match->durationSeconds * 1000.0))};

    // The wording tells a time of day from a whole day: a match at 15:00 written with a colon
    // spans 14:30 up to, not including, 15:30.
    const QString phrase = trimmed.mid(match->position, match->length).toString().toLower();
    if (phrase.contains(QLatin1Char(':')) || phrase.contains(QLatin1String("am")) || phrase.contains(QLatin1String("pm")))
        return DateRange{match->date.addSecs(-1800), match->date.addSecs(1800)};

    const Calendar calendar = detector.calendar();
    const QDateTime start = calendar.startOfDay(match->date);
    QDateTime end = calendar.addingDays(start, 1);
    if (!end.isValid())
        end = start.addSecs(86400);
    // Brought back to a day's start because the 24-hour fallback can land off it when the clocks
    // change.
    return DateRange{start, calendar.startOfDay(end)};
}
