/*
 * Writes, compares and ranks tags, and edits the "#" tokens in a search query's text. While the
 * user types, completerContext() finds the token at the end of the query, rankedCompletions()
 * orders the tags that could complete it, and applyCompletion() writes the chosen one in its
 * place. The functions hold no state between calls apart from one shared collator.
 */
#include "Marbletab/ViewModels/TagTokens.h"

#include "Marbletab/Utilities/TextUtilities.h"
#include "Marbletab/ViewModels/SearchQuery.h"

#include <QCollator>
#include <QSet>

#include <algorithm>
#include <vector>

namespace {

// Where the tag token being typed at the end of the query starts (its "#"), if there is one.
std::optional<qsizetype> completerTokenStart(const QString& query)
{
    // Walks back from the end to the last space. In "foo #ba" it stops at 4, on the "#"; "a#b"
    // gives none, as its last word starts with "a", and neither does a query that ends in a space.
    qsizetype start = query.size();
    while (start > 0 && !query.at(start - 1).isSpace())
        --start;
    if (start == query.size() || query.at(start) != QLatin1Char('#'))
        return std::nullopt;
    return start;
}

} // namespace

QString TagTokens::key(const QString& tag)
{
    return nfc(tag).toLower();
}

bool TagTokens::sortsBefore(const QString& a, const QString& b)
{
    // Built once, on the first call, so a later change of the system locale does not alter the
    // order.
    static const QCollator collator = [] {
        QCollator made{QLocale::system()};
        made.setCaseSensitivity(Qt::CaseInsensitive);
        return made;
    }();
    return collator.compare(a, b) < 0;
}

std::optional<QString> TagTokens::normalize(const QString& tag)
{
    QStringList pieces;
    const QString composed = nfc(tag);
    for (const QStringView piece : splitWords(composed))
        pieces.append(piece.toString());
    // Hyphens at either end are trimmed after joining, while inner runs stay: "-a--b-" becomes
    // "a--b". A tag made only of hyphens ends up empty and gives none.
    QString joined = pieces.join(QLatin1Char('-'));
    qsizetype begin = 0;
    qsizetype end = joined.size();
    while (begin < end && joined.at(begin) == QLatin1Char('-'))
        ++begin;
    while (end > begin && joined.at(end - 1) == QLatin1Char('-'))
        --end;
    if (begin == end)
        return std::nullopt;
    return joined.mid(begin, end - begin);
}

// Rebuilds the query from its parsed parts, so tags always come before the text, wherever they
// were typed. With the tag "work" and the text "note", toggling "Home" gives "#work #home note",
// and toggling "Work" gives "note".
QString TagTokens::toggle(const QString& tag, const QString& query)
{
    const QString lowered = tag.toLower();
    ParsedQuery parsed = SearchQuery::parse(query);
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

std::optional<CompleterContext> TagTokens::completerContext(const QString& query)
{
    const auto start = completerTokenStart(query);
    if (!start)
        return std::nullopt;
    // A lone "#" gives an empty partial, which is still a context. The prior tags come only from
    // the text before the token, so the unfinished one is not among them.
    return CompleterContext{query.mid(*start + 1), SearchQuery::parse(query.left(*start)).tags};
}

QString TagTokens::applyCompletion(const QString& query, const QString& chosenTag)
{
    // The trailing space closes the token, so completerTokenStart() finds none in the result: "foo
    // #ba" with "bar" becomes "foo #bar ".
    const QString token = QLatin1Char('#') + chosenTag + QLatin1Char(' ');
    if (const auto start = completerTokenStart(query))
        return query.left(*start) + token;
    if (query.isEmpty())
        return token;
    return query + QLatin1Char(' ') + token;
}

QStringList TagTokens::rankedCompletions(const QStringList& candidates, const QString& partial,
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
        // For the partial "work", the candidates "homework", "Workshop" and "work" come out as
        // "work", "Workshop", "homework". An empty partial counts as a prefix of every tag, which
        // leaves plain locale order.
        kept.push_back({candidate, lowered.startsWith(wanted)});
    }
    std::stable_sort(kept.begin(), kept.end(), [](const Ranked& a, const Ranked& b) {
        if (a.startsWith != b.startsWith)
            return a.startsWith;
        return sortsBefore(a.tag, b.tag);
    });
    QStringList result;
    for (const auto& entry : kept) {
        // The limit applies after sorting, so it drops the lowest ranked; zero or less gives an
        // empty list.
        if (result.size() >= limit)
            break;
        result.append(entry.tag);
    }
    return result;
}
