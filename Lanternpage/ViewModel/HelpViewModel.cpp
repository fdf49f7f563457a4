#include "Lanternpage/ViewModel/HelpViewModel.h"

#include "Lanternpage/Search/HelpBodyText.h"

#include <QRegularExpression>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace lanternpage {

namespace {

constexpr qsizetype kSnippetBefore = 20;
constexpr qsizetype kSnippetAfter = 130;

// The positions where characters (grapheme clusters) start, and the end of the text.
QList<qsizetype> characterBoundaries(const QString& text)
{
    QList<qsizetype> boundaries{0};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    while (finder.toNextBoundary() > 0)
        boundaries.append(finder.position());
    if (boundaries.last() != text.size())
        boundaries.append(text.size());
    return boundaries;
}

// The index of the last boundary at or before `position`.
qsizetype characterIndex(const QList<qsizetype>& boundaries, qsizetype position)
{
    const auto it = std::upper_bound(boundaries.begin(), boundaries.end(), position);
    return qsizetype(it - boundaries.begin()) - 1;
}

QString trimBlanksAndTabs(const QString& text)
{
    static const QRegularExpression ends(QStringLiteral("^[ \\t]+|[ \\t]+$"));
    QString result = text;
    return result.remove(ends);
}

} // namespace

HelpViewModel::HelpViewModel(HelpContent content, QObject* parent)
    : QObject(parent)
    , content_(std::move(content))
{
    if (!content_.topics.isEmpty())
        selection_ = content_.topics.first().id;
}

void HelpViewModel::setContent(HelpContent content)
{
    content_ = std::move(content);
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
    filtered_.reset();
    hits_.reset();
}

QString HelpViewModel::query() const
{
    return searchText_.trimmed();
}

const QList<HelpTopic>& HelpViewModel::filteredTopics() const
{
    if (!filtered_) {
        const QString q = query();
        if (q.isEmpty()) {
            filtered_ = content_.topics;
        } else {
            QList<HelpTopic> matching;
            for (const HelpTopic& topic : content_.topics) {
                if (topic.title.contains(q, Qt::CaseInsensitive) || topic.markdown.contains(q, Qt::CaseInsensitive))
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
        const QString q = query();
        if (!q.isEmpty()) {
            for (const HelpTopic& topic : filteredTopics()) {
                HelpSearchHit hit{topic, highlighting(q, topic.title), std::nullopt};
                if (const std::optional<QString> excerpt = snippet(q, topic.markdown))
                    hit.snippet = highlighting(q, *excerpt);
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
    for (const HelpTopic& topic : content_.topics) {
        if (topic.id == *selection_)
            return topic;
    }
    return std::nullopt;
}

void HelpViewModel::reconcileSelectionWithFilter()
{
    const QList<HelpTopic>& filtered = filteredTopics();
    if (filtered.isEmpty())
        return;
    if (selection_) {
        for (const HelpTopic& topic : filtered) {
            if (topic.id == *selection_)
                return;
        }
    }
    setSelection(filtered.first().id);
}

QList<HelpViewModel::Range> HelpViewModel::matchRanges(const QString& query, const QString& text)
{
    QList<Range> ranges;
    if (query.isEmpty() || text.isEmpty())
        return ranges;
    qsizetype from = 0;
    while (from < text.size()) {
        const qsizetype at = text.indexOf(query, from, Qt::CaseInsensitive);
        if (at < 0)
            break;
        ranges.append({at, query.size()});
        from = at + query.size();
    }
    return ranges;
}

HighlightedText HelpViewModel::highlighting(const QString& query, const QString& text)
{
    const QString trimmed = query.trimmed();
    if (trimmed.isEmpty())
        return {text, {}};
    return {text, matchRanges(trimmed, text)};
}

std::optional<QString> HelpViewModel::snippet(const QString& query, const QString& markdown)
{
    const QString trimmed = query.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    const QString plain = plainText(markdown);
    const qsizetype at = plain.indexOf(trimmed, 0, Qt::CaseInsensitive);
    if (at < 0)
        return std::nullopt;
    // Counted in characters, not UTF-16 units.
    const QList<qsizetype> boundaries = characterBoundaries(plain);
    const qsizetype length = boundaries.size() - 1;
    const qsizetype first = characterIndex(boundaries, at);
    const qsizetype last = characterIndex(boundaries, at + trimmed.size() - 1) + 1;
    const qsizetype start = std::max<qsizetype>(0, first - kSnippetBefore);
    const qsizetype end = std::min(length, last + kSnippetAfter);
    const QString excerpt = stripLeadingMarkers(trimBlanksAndTabs(plain.mid(boundaries[start], boundaries[end] - boundaries[start])));
    const QString ellipsis(QChar(0x2026));
    return (first > kSnippetBefore ? ellipsis : QString()) + excerpt + (length - last > kSnippetAfter ? ellipsis : QString());
}

QString HelpViewModel::plainText(const QString& markdown)
{
    static const QRegularExpression whiteSpace(QStringLiteral("\\s+"), QRegularExpression::UseUnicodePropertiesOption);
    // Read as the page reads, without its markup: no heading marks, list dashes or table pipes.
    return HelpBodyText::readablePlainText(markdown).replace(whiteSpace, QStringLiteral(" ")).trimmed();
}

QString HelpViewModel::stripLeadingMarkers(const QString& text)
{
    qsizetype start = 0;
    while (start < text.size() && QStringLiteral("#>-| ").contains(text[start]))
        ++start;
    return text.mid(start);
}

} // namespace lanternpage
