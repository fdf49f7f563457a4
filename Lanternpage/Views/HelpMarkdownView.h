#pragma once

#include "Lanternpage/Views/BundleImageProvider.h"

#include <QSet>
#include <QStringList>
#include <QTextBrowser>
#include <QUrl>

#include <functional>

namespace lanternpage {

// The reading pane for a topic: its Markdown rendered in the widget's font (the desktop's, with
// headings sized from it) with a 24-point margin,
// selectable, with the matches of a search marked. Pictures come through BundleImageProvider
// (https ones are fetched without blocking and laid in when they arrive) and are scaled down to
// the pane's width, never up. A click on a link opens http and https addresses through the
// injected opener; "#name" scrolls within the topic; every other link does nothing.
class HelpMarkdownView : public QTextBrowser {
    Q_OBJECT
public:
    struct Dependencies {
        std::function<void(const QUrl&)> openURL;
        // Fetches an https picture; `done` runs on the main thread (with a null image on
        // failure), not at all once `context` is gone.
        std::function<void(const QUrl&, QObject* context, std::function<void(const QImage&)> done)> fetchImage;
        static Dependencies live();
    };

    HelpMarkdownView(Dependencies dependencies, std::optional<QUrl> imageBaseURL, QWidget* parent = nullptr);

    void setMarkdown(const QString& markdown);
    const QString& markdown() const { return markdown_; }

    // Marks every match of the search terms in the page as it reads (HelpViewModel::matchRanges),
    // headings and lists kept, and brings the first into view (selected), or the top when nothing
    // matches; no terms clear the marks. Asking again for the marks shown changes nothing, not
    // even the scroll.
    void highlight(const QStringList& terms);
    // The marked stretches, as positions in the page's text.
    QList<QPair<int, int>> highlightedRanges() const;

    // Follows a link as a click would.
    void followLink(const QUrl& url);

protected:
    QVariant loadResource(int type, const QUrl& name) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitImages();

    Dependencies d_;
    BundleImageProvider images_;
    QString markdown_;
    // The terms whose matches are marked now.
    QStringList highlighted_;
    QSet<QUrl> fetching_;
};

} // namespace lanternpage
