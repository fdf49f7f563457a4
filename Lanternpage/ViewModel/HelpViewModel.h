#pragma once

#include "Lanternpage/Model/HelpContent.h"
#include "Lanternpage/Search/HelpSearchHit.h"
#include "Lanternpage/Search/HighlightedText.h"

#include <QObject>

#include <optional>

namespace lanternpage {

// The state of one help window: its content, the selected topic and the search text, and what
// follows from them (the filtered topics and groups, search hits with marked titles and hit
// lines, the selected topic). A search looks for the trimmed search text and for the content's
// synonyms of it, each where a word starts. The filter and the hits are worked out once per change
// of the search text or the content. Main thread only.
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
    // What a search looks for: the query, then its synonyms; empty when no search is on.
    QStringList searchTerms() const;
    bool isSearching() const { return !query().isEmpty(); }
    bool isEmpty() const { return content_.isEmpty(); }
    const QList<HelpTopic>& filteredTopics() const;
    QList<HelpTopicGroup> filteredGroups() const;
    bool hasNoSearchResults() const { return isSearching() && filteredTopics().isEmpty(); }
    const QList<HelpSearchHit>& searchHits() const;
    std::optional<HelpSearchHit> hit(const QString& topicID) const;
    // The selected topic among all topics (not only the filtered ones).
    std::optional<HelpTopic> selectedTopic() const;

    // Keeps the selection inside a non-empty filter: when the selected topic is filtered out or
    // nothing is selected, the first filtered topic whose title holds a term, else the first.
    void reconcileSelectionWithFilter();

    // Non-overlapping case-insensitive occurrences of any of `terms` in `text`, left to right: an
    // occurrence that starts with a letter or digit counts only where a word starts, and a blank
    // in a term stands for any run of white space. At one place the longest term wins.
    static QList<Range> matchRanges(const QStringList& terms, const QString& text);
    // The hit line: the first sentence of the topic's text that holds the first term (what was
    // typed), else the first that holds any term; headings only when no other sentence does, and
    // never the one that repeats `title`. A sentence keeps its start unless its first match
    // starts more than 60 characters in, then about 40 characters before the match; and about 120
    // after the match. It is cut at words, with an ellipsis where text was cut. None without a
    // match.
    static std::optional<QString> snippet(const QStringList& terms, const QString& markdown,
                                          const QString& title = QString());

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
