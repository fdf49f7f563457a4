/*
 * Switches the reading column between a placeholder and the Markdown page, depending on whether
 * there is a topic to show. The page is filled first and its matches marked afterwards, because
 * setting the Markdown forgets the earlier marks.
 */
#include "Lanternpage/Views/HelpDetailView.h"

#include "Lanternpage/Views/HelpPlaceholderView.h"

namespace lanternpage {

HelpDetailView::HelpDetailView(HelpMarkdownView::Dependencies dependencies, std::optional<QUrl> imageBaseURL,
                               QWidget* parent)
    : QStackedWidget(parent)
    , placeholder_(new HelpPlaceholderView(QStringLiteral("sidebar.left"), tr("Select a Topic"),
                                           tr("Choose a topic from the sidebar to read it here.")))
    , markdown_(new HelpMarkdownView(std::move(dependencies), std::move(imageBaseURL)))
{
    setObjectName(QStringLiteral("helpDetail"));
    addWidget(placeholder_);
    addWidget(markdown_);
    setCurrentWidget(placeholder_);
}

void HelpDetailView::showTopic(const std::optional<HelpTopic>& topic, const QStringList& searchTerms)
{
    if (!topic) {
        shownID_.reset();
        setCurrentWidget(placeholder_);
        return;
    }
    // While the same topic with the same Markdown stays on show, the page isn't rendered again; a
    // changed search then only replaces the marks.
    const bool fresh = shownID_ != topic->id || currentWidget() == placeholder_;
    shownID_ = topic->id;
    setCurrentWidget(markdown_); // laid out before it scrolls to a match
    if (fresh || markdown_->markdown() != topic->markdown)
        markdown_->setMarkdown(topic->markdown);
    markdown_->highlight(searchTerms);
}

} // namespace lanternpage
