/*
 * Renders a topic's Markdown as HTML in a text browser, marks search matches in it and supplies
 * its pictures. Setting new Markdown forgets the marks, so highlight has to be called after
 * setMarkdown, not before. The document asks loadResource for pictures: a local one is returned at
 * once, while an https one is fetched in the background and added to the document when it arrives.
 * fitImages then sets the picture sizes, and runs again whenever the page or the pane's size
 * changes.
 */
#include "Lanternpage/Views/HelpMarkdownView.h"

#include "Lanternpage/ViewModel/HelpViewModel.h"
#include "Lanternpage/Views/MarkdownHtml.h"

#include <QDesktopServices>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>

namespace lanternpage {

namespace {

constexpr int kMargin = 24;
// The limit for one picture's download: 16 * 1024 * 1024 = 16777216 bytes.
constexpr qint64 kMaxImageBytes = 16 * 1024 * 1024;
const QColor kMatchColor(255, 204, 0, 140);

// One manager serves all the views. It is created on first use and never deleted, so it isn't torn
// down among the static objects after the application object has gone.
QNetworkAccessManager& network()
{
    static auto* manager = [] {
        auto* m = new QNetworkAccessManager;
        m->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy); // never from https to http
        return m;
    }();
    return *manager;
}

} // namespace

HelpMarkdownView::Dependencies HelpMarkdownView::Dependencies::live()
{
    Dependencies d;
    d.openURL = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    d.fetchImage = [](const QUrl& url, QObject* context, std::function<void(const QImage&)> done) {
        QNetworkRequest request(url);
        request.setTransferTimeout(20000);
        QNetworkReply* reply = network().get(request);
        // Counting the bytes as they arrive also stops a reply that declares no length. An aborted
        // reply finishes with an error, so `done` gets a null image.
        QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
            if (received > kMaxImageBytes)
                reply->abort();
        });
        QObject::connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
        // With `context` as the receiver, `done` isn't called once `context` is destroyed. The
        // deleteLater connected above takes effect only back in the event loop, so the reply can
        // still be read here.
        QObject::connect(reply, &QNetworkReply::finished, context, [reply, done = std::move(done)] {
            // The reply's URL is the one reached after redirects, so the scheme is checked again
            // at the end. Data that can't be decoded gives a null image too.
            const bool ok = reply->error() == QNetworkReply::NoError && reply->url().scheme() == QLatin1String("https");
            done(ok ? QImage::fromData(reply->readAll()) : QImage());
        });
        // When `context` goes, the transfer stops, and the reply still deletes itself through its
        // own finished signal.
        QObject::connect(context, &QObject::destroyed, reply, &QNetworkReply::abort);
    };
    return d;
}

HelpMarkdownView::HelpMarkdownView(Dependencies dependencies, std::optional<QUrl> imageBaseURL, QWidget* parent)
    : QTextBrowser(parent)
    , d_(std::move(dependencies))
    , images_(std::move(imageBaseURL))
{
    setObjectName(QStringLiteral("helpMarkdown"));
    // The browser doesn't open links itself; it only reports the click, and followLink decides by
    // the URL's scheme.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setFrameShape(QFrame::NoFrame);
    setTextInteractionFlags(Qt::TextBrowserInteraction);
    document()->setDocumentMargin(kMargin);
    // Long code lines wrap rather than push the page sideways.
    document()->setDefaultStyleSheet(QStringLiteral("pre { white-space: pre-wrap; } td, th { padding: 3px 8px; }"));
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    connect(this, &QTextBrowser::anchorClicked, this, &HelpMarkdownView::followLink);
}

void HelpMarkdownView::setMarkdown(const QString& markdown)
{
    markdown_ = markdown;
    // Without this, highlight called with the same terms as before would return early and leave
    // the new page unmarked.
    highlighted_.clear(); // a new page has no marks yet
    setHtml(MarkdownHtml::render(markdown));
    fitImages();
    verticalScrollBar()->setValue(0);
}

void HelpMarkdownView::highlight(const QStringList& terms)
{
    if (terms == highlighted_)
        return;
    highlighted_ = terms;
    QList<ExtraSelection> marks;
    if (!terms.isEmpty()) {
        // The document's text runs as its cursor positions do: one per character, one per block end.
        for (const HighlightedText::Range& range : HelpViewModel::matchRanges(terms, document()->toPlainText())) {
            ExtraSelection mark;
            mark.cursor = QTextCursor(document());
            // The selection runs from the anchor to the end position: a match at 4 with length 3
            // is anchored at 4 and ends at 7.
            mark.cursor.setPosition(int(range.start));
            mark.cursor.setPosition(int(range.start + range.length), QTextCursor::KeepAnchor);
            mark.format.setBackground(kMatchColor);
            marks.append(mark);
        }
    }
    setExtraSelections(marks);
    if (!marks.isEmpty()) {
        // Qt has no find indicator: the first match is selected and brought into view.
        setTextCursor(marks.first().cursor);
        ensureCursorVisible();
    } else {
        // A cursor at the start of the document also drops the selection left on an earlier first
        // match.
        setTextCursor(QTextCursor(document()));
        verticalScrollBar()->setValue(0);
    }
}

// Read back from the marks set on the widget, as pairs of start and length.
QList<QPair<int, int>> HelpMarkdownView::highlightedRanges() const
{
    QList<QPair<int, int>> ranges;
    for (const ExtraSelection& mark : extraSelections())
        ranges.append({mark.cursor.selectionStart(), mark.cursor.selectionEnd() - mark.cursor.selectionStart()});
    return ranges;
}

void HelpMarkdownView::followLink(const QUrl& url)
{
    if (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https")) {
        d_.openURL(url);
    } else if (url.scheme().isEmpty() && url.path().isEmpty() && url.hasFragment()) {
        scrollToAnchor(url.fragment());
    }
}

QVariant HelpMarkdownView::loadResource(int type, const QUrl& name)
{
    // Nothing but pictures is ever loaded, and only through the provider.
    if (type != QTextDocument::ImageResource)
        return {};
    if (std::optional<QImage> local = images_.localImage(name))
        return *local;
    if (BundleImageProvider::isRemote(name) && !fetching_.contains(name) && d_.fetchImage) {
        // Noted before the fetch starts, so further requests during layout don't start another.
        // Addresses are never taken out, so each is fetched at most once per view, whether or not
        // it succeeded.
        fetching_.insert(name);
        QPointer<HelpMarkdownView> self(this);
        d_.fetchImage(name, this, [self, name](const QImage& image) {
            if (!self || image.isNull())
                return;
            // The document finds an added picture by itself from now on, without asking
            // loadResource again.
            self->document()->addResource(QTextDocument::ImageResource, name, image);
            // Adding a resource doesn't lay out the page again; marking the whole text dirty does.
            self->document()->markContentsDirty(0, self->document()->characterCount());
            self->fitImages();
        });
    }
    return {};
}

void HelpMarkdownView::resizeEvent(QResizeEvent* event)
{
    QTextBrowser::resizeEvent(event);
    fitImages();
}

void HelpMarkdownView::fitImages()
{
    // The margin is taken off on both sides, and 4 pixels more: a viewport 600 wide leaves 600 -
    // 48 - 4 = 548. Below 84 the floor of 32 applies.
    const qreal available = std::max<qreal>(32, viewport()->width() - 2 * kMargin - 4);
    QTextDocument* doc = document();
    struct Change {
        int position;
        int length;
        QTextImageFormat format;
    };
    QList<Change> changes; // applied after the walk, which they would disturb
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.charFormat().isImageFormat())
                continue;
            QTextImageFormat format = fragment.charFormat().toImageFormat();
            // This lookup goes through loadResource when the document doesn't hold the picture.
            // One still being fetched is null here and is skipped; its arrival calls fitImages
            // again.
            const QImage image = doc->resource(QTextDocument::ImageResource, QUrl(format.name())).value<QImage>();
            if (image.isNull())
                continue;
            // Pixels are divided by the device pixel ratio to get the natural width, which is
            // never exceeded. With 548 available, a picture of 1096 by 400 at ratio 1 becomes 548
            // by 200.
            const qreal width = std::min(image.width() / image.devicePixelRatio(), available);
            // A picture that already has the right width is left alone, which saves a new layout
            // on each resize.
            if (qFuzzyCompare(format.width(), width))
                continue;
            format.setWidth(width);
            format.setHeight(width * image.height() / std::max(1, image.width()));
            changes.append({fragment.position(), fragment.length(), format});
        }
    }
    // Changing a format alters no text, so the recorded positions hold from one change to the
    // next.
    for (const Change& change : changes) {
        QTextCursor cursor(doc);
        cursor.setPosition(change.position);
        cursor.setPosition(change.position + change.length, QTextCursor::KeepAnchor);
        cursor.setCharFormat(change.format);
    }
}

} // namespace lanternpage
