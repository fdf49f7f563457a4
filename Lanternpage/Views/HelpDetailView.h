#pragma once

#include "Lanternpage/Model/HelpTopic.h"
#include "Lanternpage/Views/HelpMarkdownView.h"

#include <QStackedWidget>
#include <QStringList>

#include <optional>

namespace lanternpage {

class HelpPlaceholderView;

// The reading column: a placeholder without a topic, else the topic's rendered Markdown, with the
// matches marked while a search is on. Another topic starts a fresh page scrolled to the top.
class HelpDetailView : public QStackedWidget {
    Q_OBJECT
public:
    HelpDetailView(HelpMarkdownView::Dependencies dependencies, std::optional<QUrl> imageBaseURL,
                   QWidget* parent = nullptr);

    // `searchTerms` are what the search looks for (none while no search is on).
    void showTopic(const std::optional<HelpTopic>& topic, const QStringList& searchTerms);

    HelpPlaceholderView* placeholder() const { return placeholder_; }
    HelpMarkdownView* markdownView() const { return markdown_; }

private:
    HelpPlaceholderView* placeholder_;
    HelpMarkdownView* markdown_;
    // The topic the page shows.
    std::optional<QString> shownID_;
};

} // namespace lanternpage
