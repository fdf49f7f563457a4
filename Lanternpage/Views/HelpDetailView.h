#pragma once

#include "Lanternpage/Model/HelpTopic.h"
#include "Lanternpage/Views/HelpMarkdownView.h"

#include <QStackedWidget>

#include <optional>

namespace lanternpage {

class HelpPlaceholderView;
class HighlightingTextView;

// The reading column: a placeholder without a topic; the rendered Markdown while no search is
// on; the topic as plain text with the matches marked while one is. Another topic, or entering
// or leaving a search, starts a fresh pane (scrolled to the top, nothing applied yet).
class HelpDetailView : public QStackedWidget {
    Q_OBJECT
public:
    HelpDetailView(HelpMarkdownView::Dependencies dependencies, std::optional<QUrl> imageBaseURL,
                   QWidget* parent = nullptr);

    // `searchQuery` is the raw search text.
    void showTopic(const std::optional<HelpTopic>& topic, const QString& searchQuery);

    HelpPlaceholderView* placeholder() const { return placeholder_; }
    HelpMarkdownView* markdownView() const { return markdown_; }
    HighlightingTextView* highlightingView() const { return highlighting_; }

private:
    HelpPlaceholderView* placeholder_;
    HelpMarkdownView* markdown_;
    HighlightingTextView* highlighting_;
    // What the visible pane shows: the topic's id, and whether it is the search pane.
    std::optional<QString> shownID_;
    bool shownSearching_ = false;
};

} // namespace lanternpage
