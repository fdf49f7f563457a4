#pragma once

#include "Lanternpage/Model/HelpContent.h"
#include "Lanternpage/Search/HelpSearchHit.h"
#include "Lanternpage/Search/HighlightedText.h"

#include <QObject>

#include <optional>

namespace lanternpage {

// The state of one help window: its content, the selected topic and the search text, and what
// follows from them (the filtered topics and groups, search hits with marked titles and
// snippets, the selected topic). The filter and the hits are worked out once per change of the
// search text or the content. Main thread only.
class HelpViewModel : public QObject {
    Q_OBJECT
public:
    using Range = HighlightedText::Range;

    explicit HelpViewModel(HelpContent content, QObject* parent = nullptr);

    const HelpContent& content() const { return content_; }
    void setContent(HelpContent content);
    const std::optional<QString>& selection() const { return selection_; }
    void setSelection(const std::optional<QString>& id);
    const QString& searchText() const { return searchText_; }
    void setSearchText(const QString& text);

    // The search text without white space at its ends; a search is on when it is not empty.
    QString query() const;
    bool isSearching() const { return !query().isEmpty(); }
    bool isEmpty() const { return content_.isEmpty(); }
    const QList<HelpTopic>& filteredTopics() const;
    QList<HelpTopicGroup> filteredGroups() const;
    bool hasNoSearchResults() const { return isSearching() && filteredTopics().isEmpty(); }
    const QList<HelpSearchHit>& searchHits() const;
    std::optional<HelpSearchHit> hit(const QString& topicID) const;
    // The selected topic among all topics (not only the filtered ones).
    std::optional<HelpTopic> selectedTopic() const;

    // Keeps the selection inside a non-empty filter: the first filtered topic when the selected
    // one is filtered out or nothing is selected.
    void reconcileSelectionWithFilter();

    // Non-overlapping case-insensitive occurrences of `query` in `text`, left to right.
    static QList<Range> matchRanges(const QString& query, const QString& text);
    // `text` with every occurrence of the trimmed query marked.
    static HighlightedText highlighting(const QString& query, const QString& text);
    // At most 20 characters before the first match in the topic's plain text, the match and 130
    // after it, with an ellipsis where text was cut; none without a match.
    static std::optional<QString> snippet(const QString& query, const QString& markdown);
    // The Markdown as one line of its readable text (HelpBodyText), white space runs as one blank.
    static QString plainText(const QString& markdown);
    // Drops leading "#", ">", "-", "|" and blanks.
    static QString stripLeadingMarkers(const QString& text);

Q_SIGNALS:
    void contentChanged();
    void selectionChanged();
    void searchTextChanged();

private:
    void invalidate();

    HelpContent content_;
    std::optional<QString> selection_;
    QString searchText_;
    // Worked out on first read after a change.
    mutable std::optional<QList<HelpTopic>> filtered_;
    mutable std::optional<QList<HelpSearchHit>> hits_;
};

} // namespace lanternpage
