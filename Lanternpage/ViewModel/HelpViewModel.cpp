/*
 * Holds the state of one help window and works out the filter and the search hits from it.
 * setContent() and setSearchText() drop both caches; filteredTopics() and searchHits() refill them
 * on the next read, the hits being built from the filtered topics. Filter, marked ranges and hit
 * lines all use termsPattern(), so they agree on what counts as a match. A new search text or new
 * content leaves the selection alone until reconcileSelectionWithFilter() is called.
 */
#include "Lanternpage/ViewModel/HelpViewModel.h"

#include "Lanternpage/Search/HelpBodyText.h"
#include "Platform/CaseFolding.h"

#include <QRegularExpression>

#include <algorithm>

namespace lanternpage {

namespace {

// A hit line keeps its sentence's start when the first match starts within kLineStart
// characters, else about kLineBefore characters before the match; and about kLineAfter after it.
constexpr qsizetype kLineStart = 60;
constexpr qsizetype kLineBefore = 40;
constexpr qsizetype kLineAfter = 120;

const QRegularExpression& whiteSpaceRuns()
{
    static const QRegularExpression runs(QStringLiteral("\\s+"), QRegularExpression::UseUnicodePropertiesOption);
    return runs;
}

// One pattern for all the terms, the longest first so that it wins where several start. It is
// matched against folded texts: case is ignored as every search ignores it, and a fold keeps
// every character where it was, so a match's place is its place in the text.
QRegularExpression termsPattern(QStringList terms)
{
    // A regular expression takes the first alternative that fits, so "save as" has to stand before
    // "save" to be marked whole. The stable sort keeps terms of equal length in their given order.
    std::stable_sort(terms.begin(), terms.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });
    QStringList alternatives;
    for (const QString& term : terms) {
        // A term of nothing but blanks has no words and is skipped; as an empty alternative it
        // would match everywhere.
        const QStringList words = platform::caseFolded(term).split(whiteSpaceRuns(), Qt::SkipEmptyParts);
        if (words.isEmpty())
            continue;
        QStringList escaped;
        for (const QString& word : words)
            escaped.append(QRegularExpression::escape(word));
        // With the look-behind "pin" is found in "pinned" but not in "spin". A term that starts
        // with a sign goes without it, so "++" is found in "c++".
        const bool wordLike = words.first().front().isLetterOrNumber();
        alternatives.append((wordLike ? QStringLiteral("(?<![\\p{L}\\p{M}\\p{N}])") : QString())
                            + escaped.join(QStringLiteral("\\s+")));
    }
    // An empty pattern stands for "nothing to look for". rangesOf(), holdsTerm() and snippet()
    // test for it, because matching with it would succeed on any text.
    if (alternatives.isEmpty())
        return QRegularExpression();
    return QRegularExpression(alternatives.join(u'|'), QRegularExpression::UseUnicodePropertiesOption);
}

QList<HighlightedText::Range> rangesOf(const QRegularExpression& pattern, const QString& text)
{
    QList<HighlightedText::Range> ranges;
    if (pattern.pattern().isEmpty() || text.isEmpty())
        return ranges;
    for (auto it = pattern.globalMatch(platform::caseFolded(text)); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        if (match.capturedLength() > 0)
            ranges.append({match.capturedStart(), match.capturedLength()});
    }
    return ranges;
}

bool holdsTerm(const QRegularExpression& pattern, const QString& text)
{
    return !pattern.pattern().isEmpty() && pattern.match(platform::caseFolded(text)).hasMatch();
}

// `sentence` around its match at [start, end), cut at words where it runs on far before or after
// the match, with an ellipsis on each side that lost text.
QString around(const QString& sentence, qsizetype start, qsizetype end)
{
    qsizetype from = 0;
    // A match at 100 looks for a blank from 60 on; one at 63 makes the line start at 64. If no
    // blank comes before the match, the cut falls right at the match.
    if (start > kLineStart) {
        const qsizetype blank = sentence.indexOf(u' ', start - kLineBefore);
        from = blank >= 0 && blank < start ? blank + 1 : start;
    }
    qsizetype to = sentence.size();
    // A match ending at 104 in a sentence of 300 has 196 characters after it, so the last blank at
    // or before 224 is the cut. If that blank lies before the match's end, the line stops with the
    // match.
    if (sentence.size() - end > kLineAfter) {
        const qsizetype blank = sentence.lastIndexOf(u' ', end + kLineAfter);
        to = blank >= end ? blank : end;
    }
    const QString ellipsis(QChar(0x2026));
    return (from > 0 ? ellipsis : QString()) + sentence.mid(from, to - from).trimmed()
        + (to < sentence.size() ? ellipsis : QString());
}

} // namespace

HelpViewModel::HelpViewModel(HelpContent content, QObject* parent)
    : QObject(parent)
    , content_(std::move(content))
{
    // Set directly, without a signal, as nothing can be connected to this object yet.
    if (!content_.topics.isEmpty())
        selection_ = content_.topics.first().id;
}

void HelpViewModel::setContent(HelpContent content)
{
    content_ = std::move(content);
    // The caches must go before the signal, or a slot that reads the filter would still get the
    // old topics. The selection stays even if its id is not in the new content; selectedTopic()
    // then gives none.
    invalidate();
    Q_EMIT contentChanged();
}

void HelpViewModel::setSelection(const std::optional<QString>& id)
{
    if (selection_ == id)
        return;
    selection_ = id;
    Q_EMIT selectionChanged();
}

void HelpViewModel::setSearchText(const QString& text)
{
    if (searchText_ == text)
        return;
    searchText_ = text;
    invalidate();
    Q_EMIT searchTextChanged();
}

void HelpViewModel::invalidate()
{
    // Ends the lists that filteredTopics() and searchHits() return by reference, so callers must
    // not hold on to those across a change of text or content.
    filtered_.reset();
    hits_.reset();
}

QString HelpViewModel::query() const
{
    return searchText_.trimmed();
}

QStringList HelpViewModel::searchTerms() const
{
    const QString q = query();
    if (q.isEmpty())
        return {};
    QStringList terms{q};
    // The key is the query in lower case with single blanks: "Save   As" is looked up as "save
    // as". An unknown word gives an empty list.
    for (const QString& synonym : content_.synonyms.value(q.toLower().replace(whiteSpaceRuns(), QStringLiteral(" ")))) {
        if (!terms.contains(synonym, Qt::CaseInsensitive))
            terms.append(synonym);
    }
    return terms;
}

const QList<HelpTopic>& HelpViewModel::filteredTopics() const
{
    if (!filtered_) {
        if (!isSearching()) {
            filtered_ = content_.topics;
        } else {
            const QRegularExpression pattern = termsPattern(searchTerms());
            QList<HelpTopic> matching;
            for (const HelpTopic& topic : content_.topics) {
                // The raw Markdown is searched, so a term found only in a link's address keeps the
                // topic, though snippet() then finds no line for it.
                if (holdsTerm(pattern, topic.title) || holdsTerm(pattern, topic.markdown))
                    matching.append(topic);
            }
            filtered_ = std::move(matching);
        }
    }
    return *filtered_;
}

QList<HelpTopicGroup> HelpViewModel::filteredGroups() const
{
    return groupTopics(filteredTopics());
}

const QList<HelpSearchHit>& HelpViewModel::searchHits() const
{
    if (!hits_) {
        QList<HelpSearchHit> hits;
        if (isSearching()) {
            const QStringList terms = searchTerms();
            const QRegularExpression pattern = termsPattern(terms);
            for (const HelpTopic& topic : filteredTopics()) {
                HelpSearchHit hit{topic, {topic.title, rangesOf(pattern, topic.title)}, std::nullopt};
                // The hit line is a new string, cut and without marks, so its ranges are searched
                // afresh; offsets into the Markdown would not fit it.
                if (const std::optional<QString> line = snippet(terms, topic.markdown, topic.title))
                    hit.snippet = HighlightedText{*line, rangesOf(pattern, *line)};
                hits.append(std::move(hit));
            }
        }
        hits_ = std::move(hits);
    }
    return *hits_;
}

std::optional<HelpSearchHit> HelpViewModel::hit(const QString& topicID) const
{
    for (const HelpSearchHit& hit : searchHits()) {
        if (hit.topic.id == topicID)
            return hit;
    }
    return std::nullopt;
}

std::optional<HelpTopic> HelpViewModel::selectedTopic() const
{
    if (!selection_)
        return std::nullopt;
    // Looks through all the content, so the open page stays available while a search hides it from
    // the list.
    for (const HelpTopic& topic : content_.topics) {
        if (topic.id == *selection_)
            return topic;
    }
    return std::nullopt;
}

void HelpViewModel::reconcileSelectionWithFilter()
{
    const QList<HelpTopic>& filtered = filteredTopics();
    // A search without results leaves the selection as it is.
    if (filtered.isEmpty())
        return;
    if (selection_) {
        for (const HelpTopic& topic : filtered) {
            if (topic.id == *selection_)
                return;
        }
    }
    // A topic named after what was asked for reads better than one that mentions it in passing.
    const QRegularExpression pattern = termsPattern(searchTerms());
    // When no search is on, the pattern is empty and holdsTerm() is false for every title, so the
    // first topic is taken.
    const auto named = std::find_if(filtered.begin(), filtered.end(),
                                    [&](const HelpTopic& topic) { return holdsTerm(pattern, topic.title); });
    setSelection((named != filtered.end() ? *named : filtered.first()).id);
}

QList<HelpViewModel::Range> HelpViewModel::matchRanges(const QStringList& terms, const QString& text)
{
    return rangesOf(termsPattern(terms), text);
}

std::optional<QString> HelpViewModel::snippet(const QStringList& terms, const QString& markdown, const QString& title)
{
    if (terms.isEmpty())
        return std::nullopt;
    const QList<HelpBodyText::Block> blocks = HelpBodyText::readableBlocks(markdown);
    // What was typed before its synonyms; sentences before headings.
    for (const QRegularExpression& pattern : {termsPattern(terms.mid(0, 1)), termsPattern(terms)}) {
        if (pattern.pattern().isEmpty())
            continue;
        // The tries run in this order: the typed term in text and code, the typed term in
        // headings, any term in text and code, any term in headings. A heading with the typed word
        // therefore beats a sentence that only holds a synonym.
        for (const bool headings : {false, true}) {
            for (const HelpBodyText::Block& block : blocks) {
                if ((block.kind == HelpBodyText::Block::Kind::heading) != headings)
                    continue;
                for (const QString& sentence : HelpBodyText::sentences(block)) {
                    // A heading equal to the title would only repeat what the hit already shows,
                    // so the search goes on.
                    if (headings && sentence.compare(title.trimmed(), Qt::CaseInsensitive) == 0)
                        continue;
                    const QRegularExpressionMatch match = pattern.match(platform::caseFolded(sentence));
                    if (match.hasMatch())
                        return around(sentence, match.capturedStart(), match.capturedEnd());
                }
            }
        }
    }
    return std::nullopt;
}

} // namespace lanternpage
