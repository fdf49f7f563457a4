/*
 * Turns each new clipboard state into history items. A look starts in pollTick(), driven by a
 * timer or by the pasteboard's own signal, and captureNewCopies() takes the queued copies one at a
 * time. Each passes the privacy checks in captureClipboard() and then goes down one branch: files,
 * long text, ordinary text or image. Items go on to the save queue, but a long text is handed to
 * longText_, and later copies wait until it signals that it has finished. changeCount_ and
 * copiesMayWait_ together decide whether a look has anything to do.
 */
#include "Marbletab/Services/CapturePipeline.h"

#include "Marbletab/Models/ImageStorage.h"
#include "Marbletab/Persistence/SnippetManager.h"
#include "Marbletab/Services/CaptureLog.h"
#include "Marbletab/Services/CapturePrivacy.h"
#include "Marbletab/Services/CaptureSaveQueue.h"
#include "Marbletab/Services/HistoryList.h"
#include "Marbletab/Utilities/TextUtilities.h"
#include "Platform/Pasteboard.h"

#include <QFileInfo>
#include <QList>
#include <QTimer>
#include <QUrl>

#include <utility>
#include <vector>

namespace T = platform::PasteboardType;

namespace {

// Serves as the poll's period and, where the clipboard announces its changes, as the wait before
// looking again during a batch paste.
constexpr int pollingIntervalMs = 500;
// Its presence among the types sends a copy straight to the image branch, past its files and text.
const QString screenshotMarker = QStringLiteral("Apple PNG pasteboard type");
const QString screenshotSource = QStringLiteral("Screenshot");
const QString pdfIdentifier = QStringLiteral("com.adobe.pdf");

// The PDF kept with an image: its bytes with the type identifier, when present and within `cap`.
std::optional<std::pair<QByteArray, QString>> vectorPayload(const std::optional<QByteArray>& pdf, qint64 cap)
{
    // A PDF of exactly `cap` bytes is still kept; with one byte more the image is stored without
    // it.
    if (!pdf || pdf->isEmpty() || pdf->size() > cap)
        return std::nullopt;
    return std::make_pair(*pdf, pdfIdentifier);
}

// An item per local file copied, but for the newest item's own file (the same copy again).
std::vector<std::shared_ptr<ClipboardItem>> plannedFileItems(const QList<QUrl>& urls,
                                                             const std::optional<QString>& sourceApp,
                                                             const std::optional<QString>& mostRecentFileURL)
{
    std::vector<std::shared_ptr<ClipboardItem>> planned;
    for (const QUrl& url : urls) {
        if (!url.isLocalFile())
            continue;
        const QString path = url.toLocalFile();
        QString displayName = QFileInfo(path).fileName();
        if (displayName.isEmpty())
            displayName = url.fileName();
        // The comparison is with the item that was newest before this copy: with /a/x.txt newest,
        // copying /a/x.txt and /a/y.txt together plans y.txt alone.
        if (mostRecentFileURL && *mostRecentFileURL == path)
            continue;
        // The suffix alone decides and the file is not opened. It is lowered first, so photo.PNG
        // is looked up as "png".
        const bool isImage = ImageStorage::imageExtensions().contains(QFileInfo(path).suffix().toLower());
        auto item = std::make_shared<ClipboardItem>(
            QUuid::createUuid(),
            isImage ? QStringLiteral("[Image ") + QFileInfo(path).fileName() + QLatin1Char(']') : path,
            isImage ? ContentType::image : ContentType::file, QDateTime::currentDateTimeUtc());
        item->setFileURL(path);
        item->setFileDisplayName(displayName);
        item->setSourceApp(sourceApp);
        planned.push_back(std::move(item));
    }
    return planned;
}

} // namespace

// longText_ is built from parts_ and duplicates_, so both must stay declared before it in the
// class. The initializers read parts_, not the parameter, which has been moved from by then.
CapturePipeline::CapturePipeline(Parts parts, QObject* parent)
    : QObject(parent),
      parts_(std::move(parts)),
      longText_({parts_.privacy, parts_.snippets, parts_.list, duplicates_, parts_.saveQueue, parts_.recordClipboard})
{
    connect(&longText_, &LongTextCapture::finished, this, [this] {
        // The change count may not have moved since the long text was taken, so this flag is what
        // gets the look past the early return to the copies still queued. If a batch is pasting,
        // the flag stays set until the look after it.
        copiesMayWait_ = true;
        pollTick();
    });
}

// --- Poll --------------------------------------------------------------------------------------

void CapturePipeline::startMonitoring()
{
    auto& pasteboard = parts_.pasteboard;
    // Copies made before monitoring began are not captured.
    while (pasteboard.takeNextCopy()) {
    }
    // Read after the queue is drained, so the first look finds the count unmoved unless something
    // was copied since.
    changeCount_ = pasteboard.changeCount();
    // A second call reuses the timer, and the unique connection below keeps the signal from being
    // connected twice.
    if (!timer_) {
        timer_ = new QTimer(this);
        timer_->setInterval(pollingIntervalMs);
        connect(timer_, &QTimer::timeout, this, &CapturePipeline::pollTick);
    }
    if (pasteboard.announcesChanges()) {
        // Nothing runs while nothing is copied: the app sleeps until the clipboard changes. The
        // look runs on a turn of its own, as a poll's would.
        timer_->setSingleShot(true);
        connect(&pasteboard, &platform::Pasteboard::changed, this, &CapturePipeline::pollTick,
                static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::UniqueConnection));
    } else {
        timer_->start();
    }
    platform::printLine(QStringLiteral("ClipboardManager: Started monitoring"));
}

void CapturePipeline::pollTick()
{
    if (parts_.isBatchPasting()) {
        // The batch's end is no change of the clipboard: what came meanwhile is looked at after it.
        if (timer_ && timer_->isSingleShot())
            timer_->start();
        // changeCount_ is left as it was, so the look after the batch still sees that the
        // clipboard moved. A repeating timer needs no restart for that look.
        return;
    }
    captureNewCopies();
}

void CapturePipeline::captureNewCopies()
{
    if (longText_.isInHand())
        return; // the copies after it are taken once it is in, in the order they were made
    auto& pasteboard = parts_.pasteboard;
    const qint64 current = pasteboard.changeCount();
    const bool moved = current != changeCount_;
    if (!moved && !copiesMayWait_)
        return;
    // Both are settled before a copy is taken. If the count moves again during the loop, it
    // differs from the value kept here and the next look notices.
    changeCount_ = current;
    copiesMayWait_ = false;
    bool captured = false;
    while (pasteboard.takeNextCopy()) {
        captureClipboard();
        pasteboard.releaseReadContents();
        captured = true;
        if (longText_.isInHand()) {
            copiesMayWait_ = true;
            return;
        }
    }
    // The count moved but the queue gave nothing, so the current state itself is captured. Without
    // the test of `moved`, a look after a long text that finds the queue empty would capture a
    // state already taken.
    if (!captured && moved) {
        captureClipboard();
        pasteboard.releaseReadContents();
    }
}

// Must be called after our own write, since it takes the count as it stands now. copiesMayWait_ is
// not touched, so copies waiting behind a long text are still taken.
void CapturePipeline::syncChangeCountToPasteboard()
{
    changeCount_ = parts_.pasteboard.changeCount();
}

// --- Pipeline ----------------------------------------------------------------------------------

void CapturePipeline::captureClipboard()
{
    // The settings, privacy mode and markers are tested before any of the copy's data is asked
    // for. A copy turned away here is not tried again, as captureNewCopies() has already counted
    // it as seen.
    auto& pasteboard = parts_.pasteboard;
    auto& privacy = parts_.privacy;
    if (!privacy.settingsAllowCapture())
        return;
    if (privacy.isPrivacyMode()) {
        sayCapture("Privacy mode enabled, skipping capture");
        return;
    }
    // The pasteboard already reports a password-manager hint of "secret" as the concealed marker.
    const QStringList types = pasteboard.types();
    if (CapturePrivacy::shouldSkipForMarkers(types)) {
        sayCapture("Skipped concealed/transient clipboard content");
        return;
    }
    // The application that made the copy; the frontmost one when the clipboard cannot tell.
    std::optional<QString> application = pasteboard.sourceApplicationName();
    if (!application && parts_.frontmostAppName)
        application = parts_.frontmostAppName();
    // With this marker and no PDF the source is recorded as "Screenshot"; a non-empty PDF beside
    // it keeps the application's name.
    const bool screenshotLike = types.contains(screenshotMarker);
    const std::optional<QByteArray> pdf = pasteboard.data(T::pdf);
    const std::optional<QString> source
        = screenshotLike && (!pdf || pdf->isEmpty()) ? std::optional<QString>(screenshotSource) : application;
    // Tests the application rather than `source`, which may read "Screenshot" and would let an
    // excluded application's image through.
    if (application && privacy.isExcludedApp(*application)) {
        sayCapture("Skipped capture from excluded app");
        return;
    }

    // One copy can offer several forms, and the first that matches takes it: files, then text,
    // then image.
    if (!screenshotLike) {
        // Files.
        if (const auto urls = pasteboard.fileURLs(); urls && !urls->isEmpty()) {
            std::optional<QString> newestPath;
            if (const auto& items = parts_.list.items(); !items.empty())
                newestPath = items.front()->fileURL();
            for (const auto& planned : plannedFileItems(*urls, source, newestPath))
                parts_.saveQueue.add(planned);
            // Returns even when no item was planned, so a repeated file copy is not captured again
            // as text or as an image.
            return;
        }
        const std::optional<QString> text = pasteboard.string();
        if (text && text->size() >= CaptureSaveQueue::longTextLength) {
            // What belongs to this copy is read now, while the clipboard shows it.
            const CopiedRichForms rich = CopiedRichForms::read(pasteboard);
            // The time is taken here too, so it is that of the capture and not of the end of the
            // work.
            longText_.start(*text, rich, source, parts_.now());
            return;
        }
        if (text && !text->isEmpty()) {
            captureText(*text, source);
            return;
        }
    }
    // Reached by screenshots, and by copies with neither files nor any text.
    captureImage(pdf, source);
}

// The privacy filter sees the text as copied, so a rule that rewrites it cannot hide it from the
// filter. The later tests use the processed text, which is what gets stored.
void CapturePipeline::captureText(const QString& text, const std::optional<QString>& source)
{
    if (parts_.privacy.shouldBlockContent(text)) {
        sayCapture("Blocked sensitive content");
        return;
    }
    // No value means a rule blocked the copy, while an empty text means the rules left nothing of
    // it. Both end the capture.
    const std::optional<QString> processed = parts_.snippets.applyRules(text);
    if (!processed) {
        sayCapture("Content blocked by rule");
        return;
    }
    if (processed->isEmpty()) {
        sayCapture("Content empty after rules, skipping");
        return;
    }
    // Only the newest item is compared, so with B newest a second copy of an older A passes.
    if (const auto& items = parts_.list.items(); !items.empty() && duplicates_.isSameAsNewest(items.front(), *processed)) {
        sayCapture("Duplicate content, skipping");
        return;
    }
    const ContentType type = ClipboardItem::detectContentType(*processed);
    // The RTF and HTML on the clipboard still carry the text from before the rules, so they are
    // kept only when the rules changed nothing.
    const bool unchanged = DuplicateCheck::sameText(*processed, text);
    // Only read what can be kept.
    const CopiedRichForms rich = unchanged ? CopiedRichForms::read(parts_.pasteboard) : CopiedRichForms{};
    auto item = std::make_shared<ClipboardItem>(QUuid::createUuid(), *processed, type, parts_.now());
    item->setRtfData(rich.rtf);
    item->setHtmlData(rich.html);
    item->setSourceApp(source);
    if (processed->size() > platform::onDemandTextLimit)
        duplicates_.digest(item, &*processed); // remembered before the text leaves memory
    parts_.saveQueue.add(item);
    // This count is in graphemes, while the size limits above are in UTF-16 units: an emoji such
    // as a smiley is one of the former and two of the latter.
    parts_.recordClipboard(*item, graphemeCount(*processed));
}

void CapturePipeline::captureImage(const std::optional<QByteArray>& pdf, const std::optional<QString>& source)
{
    // Decoded, and converted to PNG unless it is one, where the pasteboard read it.
    const std::optional<platform::PasteboardImage> image = parts_.pasteboard.image();
    if (!image)
        return;
    const QString encoding = image->isPNG ? QStringLiteral("PNG") : QStringLiteral("TIFF-fallback");
    // Refers into `image`, which therefore has to live until the last use below.
    const QByteArray& stored = image->bytes;
    const QSize size = image->size;
    const auto vector = vectorPayload(pdf, CopiedRichForms::cap);
    auto item = std::make_shared<ClipboardItem>(
        QUuid::createUuid(), QStringLiteral("[Image %1x%2]").arg(size.width()).arg(size.height()), ContentType::image,
        parts_.now());
    item->setImageData(stored);
    if (vector) {
        item->setVectorData(vector->first);
        item->setVectorUTI(vector->second);
    }
    item->setSourceApp(source);
    const qsizetype storedBytes = stored.size();
    parts_.saveQueue.add(item);
    // A PNG of 2048 bytes with a 512-byte PDF ends in "(2048 bytes, encoding=PNG, +vector 512B)".
    platform::printLine(QStringLiteral("ClipboardManager: Captured image inline (%1 bytes, encoding=%2%3)")
                            .arg(storedBytes)
                            .arg(encoding)
                            .arg(vector ? QStringLiteral(", +vector %1B").arg(vector->first.size()) : QString()));
}
