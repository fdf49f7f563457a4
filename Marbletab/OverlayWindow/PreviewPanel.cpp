/*
 * Shows one item on one of four stacked pages and feeds a long text to its view in pieces.
 * showContent() chooses the page by the content's kind and passes texts on to showText(), which
 * gives the view a first piece and leaves the rest to appendPiece() on a timer. fullText_,
 * givenUpTo_ and the timer belong together: they are replaced in showText() and cleared in
 * dropText(). Images are kept unscaled in image_ and fitted again on each resize. contentShown()
 * comes last, once contentSize() can answer for the new content.
 */
#include "Marbletab/OverlayWindow/PreviewPanel.h"
#include "Marbletab/OverlayWindow/PreviewText.h"
#include "Marbletab/Utilities/WindowIdentifiers.h"
#include "Marbletab/Views/Common/WindowTitle.h"

#include "Platform/IconTheme.h"

#include <QCloseEvent>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMimeDatabase>
#include <QPlainTextEdit>
#include <QStackedLayout>
#include <QStyle>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

namespace {

// Lines beyond these make the window no taller (it is as tall as the screen allows by then).
constexpr int kMeasuredLines = 200;

// File names and paths come from outside, so the format is fixed to plain text: a file called
// "<b>a</b>" shows its tags instead of turning bold.
QLabel* plainLabel(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

QIcon fileIcon(const PreviewFileReader::Content& content)
{
    if (content.isFolder)
        return platform::IconTheme::icon(QStringLiteral("folder"));
    // Matched by extension alone, so choosing an icon does not read the file on the main thread.
    const QMimeType type = QMimeDatabase().mimeTypeForFile(content.path, QMimeDatabase::MatchExtension);
    QIcon icon = QIcon::fromTheme(type.iconName());
    if (icon.isNull())
        icon = QIcon::fromTheme(type.genericIconName());
    if (icon.isNull())
        icon = platform::IconTheme::icon(QStringLiteral("doc"));
    return icon;
}

} // namespace

// filePage_ is the parent of the three labels after it and so must exist first. Members are
// initialised in the order the header declares them, so that order matters too.
PreviewPanel::PreviewPanel(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint)
    , pages_(new QStackedLayout)
    , loading_(plainLabel(this))
    , imageView_(new QLabel(this))
    , text_(new QPlainTextEdit(this))
    , filePage_(new QWidget(this))
    , fileIcon_(new QLabel(filePage_))
    , fileName_(plainLabel(filePage_))
    , fileDetail_(plainLabel(filePage_))
{
    setObjectName(WindowIdentifiers::preview());
    platform::IconTheme::install();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // pages_ was created without a parent; this hands it to the outer layout, which then owns it.
    layout->addLayout(pages_);

    imageView_->setAlignment(Qt::AlignCenter);
    // A label otherwise refuses to get smaller than its pixmap, and the window could not be shrunk
    // below the image it shows.
    imageView_->setMinimumSize(1, 1);
    text_->setReadOnly(true);
    text_->setUndoRedoEnabled(false); // nothing to undo; the pieces added would be kept twice
    text_->setFrameShape(QFrame::NoFrame);
    text_->document()->setDocumentMargin(16);
    text_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // The text takes the focus only when clicked, so until then keys go to the panel, where Space
    // and Escape close it.
    text_->setFocusPolicy(Qt::ClickFocus);

    fileIcon_->setAlignment(Qt::AlignCenter);
    QFont nameFont = fileName_->font();
    nameFont.setPointSizeF(nameFont.pointSizeF() * 1.3);
    nameFont.setBold(true);
    fileName_->setFont(nameFont);
    auto* fileLayout = new QVBoxLayout(filePage_);
    fileLayout->addStretch();
    fileLayout->addWidget(fileIcon_);
    fileLayout->addWidget(fileName_);
    fileLayout->addWidget(fileDetail_);
    fileLayout->addStretch();

    pages_->addWidget(loading_);
    pages_->addWidget(imageView_);
    pages_->addWidget(text_);
    pages_->addWidget(filePage_);
    setFocusPolicy(Qt::StrongFocus);

    // With no interval, the timer fires once per start, on a later turn of the event loop. Input
    // and painting get their turn between two pieces.
    appendTimer_.setSingleShot(true);
    appendTimer_.setInterval(0);
    connect(&appendTimer_, &QTimer::timeout, this, &PreviewPanel::appendPiece);
}

QString PreviewPanel::oneLineTitle(const QString& title)
{
    // A title bar shows one line: line breaks, tabs and other control characters would come out
    // as boxes.
    QString line = title;
    for (QChar& c : line) {
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = u' ';
    }
    // Also folds runs of spaces and trims the ends: "a\r\n\tb" has become "a", three spaces and
    // "b" by now, and leaves as "a b".
    return line.simplified();
}

void PreviewPanel::setPlainWindowTitle(const QString& title)
{
    // Qt reads "[*]" in a title as the unsaved-changes mark and drops it; doubled it stays.
    setWindowTitle(productWindowTitle(oneLineTitle(title)).replace(QLatin1String("[*]"), QLatin1String("[*][*]")));
}

QSize PreviewPanel::contentSize() const
{
    switch (page_) {
    // A visible window keeps its size while loading, so stepping from item to item does not make
    // it shrink and grow again.
    case Page::loading: return isVisible() ? size() : kMinimumSize;
    // Image pixels count as device pixels: 800 by 600 at a ratio of 2 asks for 400 by 300.
    case Page::image: return (QSizeF(image_.size()) / devicePixelRatioF()).toSize();
    case Page::file: return filePage_->sizeHint() + QSize(64, 64);
    case Page::text: break;
    }
    // The text's lines at the view's font, with the document's margins and room for a scroll bar.
    const QFontMetrics metrics(text_->font());
    int widest = 0;
    int lines = 0;
    // Measures fullText_, since the view may hold only its first piece. The test includes the end
    // position, so an empty text counts as one line and "a\n" as two.
    for (qsizetype start = 0; start <= fullText_.size() && lines < kMeasuredLines; ++lines) {
        qsizetype end = fullText_.indexOf(u'\n', start);
        if (end < 0)
            end = fullText_.size();
        widest = std::max(widest, metrics.horizontalAdvance(fullText_.mid(start, end - start)));
        start = end + 1;
    }
    const int margins = 2 * int(text_->document()->documentMargin()) + 2 * text_->frameWidth();
    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    return {widest + margins + scrollBar, lines * metrics.lineSpacing() + margins};
}

void PreviewPanel::showPage(Page page)
{
    page_ = page;
    switch (page) {
    case Page::loading: pages_->setCurrentWidget(loading_); break;
    case Page::image: pages_->setCurrentWidget(imageView_); break;
    case Page::text: pages_->setCurrentWidget(text_); break;
    case Page::file: pages_->setCurrentWidget(filePage_); break;
    }
}

void PreviewPanel::showLoading(const QString& title)
{
    dropText();
    setPlainWindowTitle(title);
    image_ = QImage();
    loading_->clear();
    // contentShown() is not emitted here: there is no new content to size the window by yet.
    showPage(Page::loading);
}

void PreviewPanel::showText(const QString& title, const QString& text, bool monospaced)
{
    setPlainWindowTitle(title);
    text_->setFont(monospaced ? QFontDatabase::systemFont(QFontDatabase::FixedFont) : font());
    // A timer still pending for the previous text must not run on for this one; it is started
    // again below only if a piece is left over.
    appendTimer_.stop();
    fullText_ = PreviewText::withShortLines(text);
    // The lines are at most 2000 characters by now, far below the piece length, so a piece ends at
    // a line break or at the text's end, and the next one starts a new paragraph.
    givenUpTo_ = PreviewText::endOfPiece(fullText_, 0, kTextPieceLength);
    text_->setPlainText(fullText_.left(givenUpTo_));
    if (givenUpTo_ < fullText_.size())
        appendTimer_.start();
    showPage(Page::text);
    // Sent after the first piece already; contentSize() works from the whole text, so the size
    // does not change as pieces arrive.
    Q_EMIT contentShown();
}

void PreviewPanel::appendPiece()
{
    const qsizetype end = PreviewText::endOfPiece(fullText_, givenUpTo_, kTextPieceLength);
    // A separate cursor does the inserting, so the view's own cursor is not moved to the end.
    QTextCursor atEnd(text_->document());
    atEnd.movePosition(QTextCursor::End);
    atEnd.insertText(fullText_.mid(givenUpTo_, end - givenUpTo_));
    givenUpTo_ = end;
    if (givenUpTo_ < fullText_.size())
        appendTimer_.start();
}

// Drops the pending pieces and the kept copy only. The view holds what it was given until
// showText() replaces it.
void PreviewPanel::dropText()
{
    appendTimer_.stop();
    fullText_.clear();
    givenUpTo_ = 0;
}

void PreviewPanel::showContent(const QString& title, const PreviewFileReader::Content& content, bool monospaced)
{
    using Kind = PreviewFileReader::Content::Kind;
    switch (content.kind) {
    case Kind::image:
        dropText();
        setPlainWindowTitle(title);
        image_ = content.image;
        showPage(Page::image);
        // Fitted after the page switch, because the stacked layout gives room to its current page
        // only.
        fitImage();
        Q_EMIT contentShown();
        return;
    case Kind::text:
        showText(title, content.truncated ? content.text + QStringLiteral("\n…") : content.text, monospaced);
        return;
    case Kind::file:
        break;
    }
    dropText();
    setPlainWindowTitle(title);
    image_ = QImage();
    const int iconSize = 128;
    // 128 is in logical pixels; at a ratio of 2 the icon is asked for at 256 device pixels.
    fileIcon_->setPixmap(fileIcon(content).pixmap(QSize(iconSize, iconSize), devicePixelRatioF()));
    fileName_->setText(content.fileName.isEmpty() ? title : content.fileName);
    QStringList details;
    if (!content.path.isEmpty())
        details.append(content.path);
    // At most one of these lines is added. Something that exists but is neither a regular file nor
    // a folder, such as a FIFO, shows its path alone.
    if (content.size)
        details.append(QLocale().formattedDataSize(*content.size));
    else if (content.isFolder)
        details.append(QStringLiteral("Folder"));
    else if (content.path.isEmpty())
        details.append(QStringLiteral("No preview available"));
    else if (!content.exists)
        details.append(QStringLiteral("The file is not available."));
    fileDetail_->setText(details.join(u'\n'));
    showPage(Page::file);
    Q_EMIT contentShown();
}

void PreviewPanel::fitImage()
{
    if (image_.isNull())
        return;
    // Works in device pixels and always from image_, so repeated resizes lose no quality. A view
    // of 500 by 400 at a ratio of 2 has room for 1000 by 800: a 2000 by 1000 image becomes 1000 by
    // 500 and covers 500 by 250 logical pixels. Smaller images are not enlarged.
    const QSize room = imageView_->size() * devicePixelRatioF();
    QImage shown = image_;
    if (image_.width() > room.width() || image_.height() > room.height())
        shown = image_.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QPixmap pixmap = QPixmap::fromImage(shown);
    pixmap.setDevicePixelRatio(devicePixelRatioF());
    imageView_->setPixmap(pixmap);
}

void PreviewPanel::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Escape) {
        // Goes through closeEvent(), so closed() is emitted from one place however the window is
        // closed.
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void PreviewPanel::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    // A refused close leaves the window up, so its text has to stay and nobody is told.
    if (event->isAccepted()) {
        dropText();
        Q_EMIT closed();
    }
}

void PreviewPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (page_ == Page::image)
        fitImage();
}
