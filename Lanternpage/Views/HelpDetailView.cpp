#include "Lanternpage/Views/HelpDetailView.h"

#include "Lanternpage/Search/HelpBodyText.h"
#include "Lanternpage/Views/HelpPlaceholderView.h"
#include "Lanternpage/Views/HighlightingTextView.h"

namespace lanternpage {

HelpDetailView::HelpDetailView(HelpMarkdownView::Dependencies dependencies, std::optional<QUrl> imageBaseURL,
                               QWidget* parent)
    : QStackedWidget(parent)
    , placeholder_(new HelpPlaceholderView(QStringLiteral("sidebar.left"), tr("Select a Topic"),
                                           tr("Choose a topic from the sidebar to read it here.")))
    , markdown_(new HelpMarkdownView(std::move(dependencies), std::move(imageBaseURL)))
    , highlighting_(new HighlightingTextView)
{
    setObjectName(QStringLiteral("helpDetail"));
    addWidget(placeholder_);
    addWidget(markdown_);
    addWidget(highlighting_);
    setCurrentWidget(placeholder_);
}

void HelpDetailView::showTopic(const std::optional<HelpTopic>& topic, const QString& searchQuery)
{
    if (!topic) {
        shownID_.reset();
        setCurrentWidget(placeholder_);
        return;
    }
    const bool searching = !searchQuery.trimmed().isEmpty();
    const bool fresh = shownID_ != topic->id || shownSearching_ != searching || currentWidget() == placeholder_;
    shownID_ = topic->id;
    shownSearching_ = searching;
    if (searching) {
        if (fresh)
            highlighting_->reset();
        setCurrentWidget(highlighting_); // laid out before it scrolls to the match
        highlighting_->display(HelpBodyText::readablePlainText(topic->markdown), searchQuery);
    } else {
        setCurrentWidget(markdown_);
        if (fresh || markdown_->markdown() != topic->markdown)
            markdown_->setMarkdown(topic->markdown);
    }
}

} // namespace lanternpage
