// Tags: the lists of tags in use, tag editing, tag tokens in the query and the tag completer.
#include "Marbletab/ViewModels/ClipboardViewModel.h"

#include "Marbletab/Persistence/StorageManager.h"
#include "Marbletab/Utilities/TextUtilities.h"

#include <QCollator>

#include <algorithm>

namespace {

// The comparison key of a tag: composed, then lower-cased.
QString tagKey(const QString& tag)
{
    // Tags equal under this key count as one tag: "Work" and "work" both give "work", and an
    // accent typed as a separate mark equals the composed letter.
    return nfc(tag).toLower();
}

// The locale's case-insensitive order, as people expect lists of words sorted.
bool localizedBefore(const QString& a, const QString& b)
{
    // Built once, on the first call, and reused by each later comparison, so a sort does not
    // create a collator per pair. The locale is the one in force at that first call.
    static const QCollator collator = [] {
        QCollator made{QLocale::system()};
        made.setCaseSensitivity(Qt::CaseInsensitive);
        return made;
    }();
    return collator.compare(a, b) < 0;
}

// Where the tag token being typed at the end of the query starts (its "#"), if there is one.
std::optional<qsizetype> completerTokenStart(const QString& query)
{
    qsizetype start = query.size();
    // Walks back from the end to the last space. For "notes #wo" it stops at 6, where the "#" is.
    // A query ending in a space stops at once with start at its size, and "a#b" starts with "a",
    // so neither has a token.
    while (start > 0 && !query.at(start - 1).isSpace())
        --start;
    if (start == query.size() || query.at(start) != QLatin1Char('#'))
        return std::nullopt;
    return start;
}

} // namespace

// Rebuilt only when revision_ has moved since the last call. The returned reference is to the
// cached list, which the next rebuild overwrites, so copy it to keep it across a change.
const QStringList& ClipboardViewModel::allTags() const
{
    if (allTagsRevision_ == revision_)
        return allTags_;
    QSet<QString> seen;
    allTags_.clear();
    for (const auto& item : items()) {
        if (!item->modelContext() || item->isDeleted())
            continue;
        for (const QString& tag : item->tags()) {
            const QString key = tagKey(tag);
            // The first spelling met stands for the tag; later ones that differ only in case or
            // composition are dropped.
            if (!seen.contains(key)) {
                seen.insert(key);
                allTags_.append(tag);
            }
        }
    }
    std::stable_sort(allTags_.begin(), allTags_.end(), localizedBefore);
    allTagsRevision_ = revision_;
    return allTags_;
}

// Cached by revision in the same way as allTags(), but with a stamp of its own, so asking for one
// list does not build the other.
const QStringList& ClipboardViewModel::tagsByFrequency() const
{
    if (tagsByFrequencyRevision_ == revision_)
        return tagsByFrequency_;
    struct Entry {
        QString display;
        int count = 0;
    };
    std::vector<Entry> entries;
    QHash<QString, size_t> indexOf;
    for (const auto& item : items()) {
        if (!item->modelContext() || item->isDeleted())
            continue;
        for (const QString& tag : item->tags()) {
            const QString key = tagKey(tag);
            auto found = indexOf.constFind(key);
            if (found == indexOf.constEnd()) {
                // The size before the push is the position the new entry is about to get, so the
                // index must be taken first.
                found = indexOf.insert(key, entries.size());
                entries.push_back({tag, 0});
            }
            ++entries[*found].count;
        }
    }
    // Most used first, and equal counts in the locale's order: counts of 3, 5 and 3 for b, c and a
    // give c, a, b.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.count != b.count)
            return a.count > b.count;
        return localizedBefore(a.display, b.display);
    });
    tagsByFrequency_.clear();
    for (const auto& entry : entries)
        tagsByFrequency_.append(entry.display);
    tagsByFrequencyRevision_ = revision_;
    return tagsByFrequency_;
}

// Does nothing, and signals nothing, when the tag normalizes to nothing or the item already holds
// it in some spelling.
void ClipboardViewModel::addTag(const ItemPtr& item, const QString& tag)
{
    const auto normalized = normalizeTag(tag);
    if (!normalized)
        return;
    // One tag keeps one written form across items: the form already in use wins.
    const QString key = tagKey(*normalized);
    QString chosen = *normalized;
    for (const QString& inUse : allTags())
        if (tagKey(inUse) == key) {
            chosen = inUse;
            break;
        }
    QStringList tags = item->tags();
    if (std::any_of(tags.begin(), tags.end(), [&](const QString& held) { return tagKey(held) == key; }))
        return;

    // The signal goes out before the tags change. The filters run last, so that they see the new
    // tags.
    Q_EMIT objectWillChange();
    tags.append(chosen);
    item->setTags(tags);
    d_.storageManager->flush();
    applyFilters();
}

// Matches the exact spelling, unlike addTag(), so pass the tag as the item holds it. The change is
// signalled and flushed even if the item did not have it.
void ClipboardViewModel::removeTag(const ItemPtr& item, const QString& tag)
{
    Q_EMIT objectWillChange();
    QStringList tags = item->tags();
    tags.removeAll(tag);
    item->setTags(tags);
    d_.storageManager->flush();
    applyFilters();
}

std::optional<QString> ClipboardViewModel::normalizeTag(const QString& tag)
{
    QStringList pieces;
    // Held in a local because the pieces are views of text, not copies.
    const QString composed = nfc(tag);
    for (const QStringView piece : splitWords(composed))
        pieces.append(piece.toString());
    QString joined = pieces.join(QLatin1Char('-'));
    qsizetype begin = 0;
    qsizetype end = joined.size();
    // Dashes at the ends go and inner ones stay: "-my-tag-" has begin 1 and end 7, which leaves
    // "my-tag".
    while (begin < end && joined.at(begin) == QLatin1Char('-'))
        ++begin;
    while (end > begin && joined.at(end - 1) == QLatin1Char('-'))
        --end;
    // Reached for an empty text and for one of dashes alone.
    if (begin == end)
        return std::nullopt;
    return joined.mid(begin, end - begin);
}

// The query is rebuilt from its parsed parts, so the tags end up in front of the text. Tags "work"
// and text "report" become "#work #home report" when "Home" is toggled on.
QString ClipboardViewModel::toggleTagToken(const QString& tag, const QString& query)
{
    const QString lowered = tag.toLower();
    ParsedQuery parsed = parseQuery(query);
    if (parsed.tags.contains(lowered))
        parsed.tags.removeAll(lowered);
    else
        parsed.tags.append(lowered);
    QStringList tokens;
    for (const QString& each : parsed.tags)
        tokens.append(QLatin1Char('#') + each);
    QStringList parts;
    if (!tokens.isEmpty())
        parts.append(tokens.join(QLatin1Char(' ')));
    if (!parsed.text.isEmpty())
        parts.append(parsed.text);
    return parts.join(QLatin1Char(' '));
}

// Only the part before the unfinished token is parsed for tags, so the word being typed does not
// count as already chosen. A lone "#" gives an empty partial, not nullopt.
std::optional<ClipboardViewModel::CompleterContext> ClipboardViewModel::completerContext(const QString& query)
{
    const auto start = completerTokenStart(query);
    if (!start)
        return std::nullopt;
    return CompleterContext{query.mid(*start + 1), parseQuery(query.left(*start)).tags};
}

QString ClipboardViewModel::applyCompletion(const QString& query, const QString& chosenTag)
{
    // The closing space ends the token: "notes #wo" becomes "notes #work ", in which
    // completerTokenStart() finds nothing more to complete.
    const QString token = QLatin1Char('#') + chosenTag + QLatin1Char(' ');
    if (const auto start = completerTokenStart(query))
        return query.left(*start) + token;
    if (query.isEmpty())
        return token;
    return query + QLatin1Char(' ') + token;
}

// Tags that begin with the partial come before those that merely contain it: "or" ranks "order"
// above "Work". An empty partial keeps every candidate not excluded, in the locale's order.
QStringList ClipboardViewModel::rankedTagCompletions(const QStringList& candidates, const QString& partial,
                                                     const QStringList& excluding, int limit)
{
    const QString wanted = partial.toLower();
    QSet<QString> excluded;
    for (const QString& tag : excluding)
        excluded.insert(tag.toLower());
    struct Ranked {
        QString tag;
        bool startsWith;
    };
    std::vector<Ranked> kept;
    for (const QString& candidate : candidates) {
        const QString lowered = candidate.toLower();
        if (excluded.contains(lowered) || (!wanted.isEmpty() && !lowered.contains(wanted)))
            continue;
        kept.push_back({candidate, lowered.startsWith(wanted)});
    }
    std::stable_sort(kept.begin(), kept.end(), [](const Ranked& a, const Ranked& b) {
        if (a.startsWith != b.startsWith)
            return a.startsWith;
        return localizedBefore(a.tag, b.tag);
    });
    QStringList result;
    for (const auto& entry : kept) {
        // Tested before appending, so a limit of zero or less gives an empty list.
        if (result.size() >= limit)
            break;
        result.append(entry.tag);
    }
    return result;
}
