#include "Marbletab/Services/ClipboardWriter.h"

#include "Marbletab/Models/ClipboardItem.h"
#include "Marbletab/Models/FileReference.h"
#include "Marbletab/Models/TextSeparator.h"
#include "Marbletab/Services/CapturePipeline.h"
#include "Marbletab/Services/MountSnapshot.h"
#include "Marbletab/Services/TempFileWriter.h"
#include "Marbletab/Utilities/DeadlineFile.h"
#include "Marbletab/Utilities/FileWorkers.h"
#include "Platform/ImageDecodeBudget.h"
#include "Platform/Logging.h"

#include <QCoreApplication>
#include <QImage>
#include <QPointer>

// What the worker made of it: the formats to write, or why nothing is written. `textInstead`
// when stored bytes of an item that is no image did not decode: it is written as text.
struct ClipboardWriter::PreparedWrite {
    std::optional<platform::PasteboardContent> content;
    WriteResult refusal = WriteResult::refused;
    bool textInstead = false;
    // For a file list: which of the items it holds.
    std::vector<bool> offered;
};

namespace {

void refuse(const char* what, const QUuid& id)
{
    platform::printLine(QStringLiteral("ClipboardManager: write() %1 (%2)")
                            .arg(QLatin1String(what), id.toString(QUuid::WithoutBraces).toUpper()));
}

// The image forms other applications paste: PNG and TIFF. An image too large to decode (null
// here) goes as its PNG alone.
void putImage(platform::PasteboardContent& content, const QImage& image, const std::optional<QByteArray>& png)
{
    content.png = png ? *png : platform::Pasteboard::pngData(image);
    const QByteArray tiff = platform::Pasteboard::tiffData(image);
    if (!tiff.isEmpty())
        content.tiff = tiff;
}

// A picture kept in its own format (too large to convert when it was copied) also goes as it is:
// too large to decode, that is all there is of it.
std::optional<std::pair<QString, QByteArray>> encodedImage(const QByteArray& stored)
{
    if (platform::PasteboardImage::isPNGData(stored))
        return std::nullopt;
    const QString type = platform::PasteboardImage::mimeTypeOf(stored);
    if (type.isEmpty())
        return std::nullopt;
    return std::make_pair(type, stored);
}

// An image or file item as the worker prepares it, copied from the item on the main thread.
struct OutgoingItem {
    ContentType type = ContentType::image;
    std::optional<QByteArray> imageData;
    std::optional<std::pair<QString, QByteArray>> vector;
    std::optional<QString> fileURL;
};

using WriteResult = ClipboardWriter::WriteResult;

using PreparedWrite = ClipboardWriter::PreparedWrite;

const char* refusalText(WriteResult refusal, ContentType type)
{
    switch (refusal) {
    case WriteResult::sourceMissing:
    case WriteResult::volumeOffline:
        return type == ContentType::image ? "skipped image item with no usable bytes" : "refused stale file item";
    case WriteResult::notRegularFile: return "refused an item whose file is not a regular file";
    case WriteResult::readTooSlow: return "gave up on an item whose file was not read in time";
    case WriteResult::written:
    case WriteResult::superseded:
    case WriteResult::refused: break;
    }
    return "refused an item with nothing usable";
}

WriteResult refusalOf(FileReference::Resolved::Kind kind)
{
    return kind == FileReference::Resolved::Kind::volumeOffline ? WriteResult::volumeOffline : WriteResult::sourceMissing;
}

// Off the main thread: decodes and encodes, and reads a named file only when it is regular, whole
// and before decoding, within fileReadDeadline from the start of the read (or until `abandoned`).
// `fileDone` is set once the item's file is no longer looked at.
PreparedWrite prepare(const OutgoingItem& item, const std::shared_ptr<std::atomic<bool>>& abandoned,
                      std::atomic<bool>& fileDone)
{
    if (item.imageData) {
        const QImage image = platform::ImageDecodeBudget::fromData(*item.imageData);
        const std::optional<QByteArray> png =
            platform::PasteboardImage::isPNGData(*item.imageData) ? item.imageData : std::nullopt;
        const auto asStored = encodedImage(*item.imageData);
        if (!image.isNull() || png || asStored) {
            // Image forms only. A file list of a copy in our private folder would be a text form
            // too (Qt programs paste a file list as its addresses), naming a file we delete later.
            platform::PasteboardContent content;
            if (item.vector)
                content.vector = *item.vector;
            if (!image.isNull() || png)
                putImage(content, image, png);
            content.encodedImage = asStored;
            return {content};
        }
    }
    const auto resolved = FileReference::resolve(item.fileURL, MountSnapshot::current());
    if (item.type == ContentType::image) {
        if (resolved.kind != FileReference::Resolved::Kind::ok) {
            fileDone = true;
            // Stored bytes that do not decode are the item's own fault, whatever its file.
            return {std::nullopt, item.imageData ? WriteResult::refused : refusalOf(resolved.kind)};
        }
        const DeadlineFile::Contents file = DeadlineFile::readWhole(
            resolved.url.toLocalFile(), ClipboardWriter::imageFileByteCap,
            DeadlineFile::Budget(std::chrono::duration_cast<DeadlineFile::Clock::duration>(
                                     std::chrono::duration<double>(ClipboardWriter::fileReadDeadline)),
                                 abandoned));
        fileDone = true;
        if (file.ranOutOfTime)
            return {std::nullopt, WriteResult::readTooSlow};
        if (!file.probe.exists)
            return {std::nullopt, WriteResult::sourceMissing};
        if (!file.probe.isRegular)
            return {std::nullopt, WriteResult::notRegularFile};
        if (!file.bytes && file.probe.size <= ClipboardWriter::imageFileByteCap)
            return {std::nullopt, WriteResult::refused}; // it could not be read
        platform::PasteboardContent content;
        content.fileURLs = {resolved.url};
        // Too large to decode: the file alone.
        if (file.bytes) {
            if (const QImage image = platform::ImageDecodeBudget::fromData(*file.bytes); !image.isNull())
                putImage(content, image, std::nullopt);
        }
        return {content};
    }
    fileDone = true;
    if (item.type == ContentType::file) {
        if (resolved.kind != FileReference::Resolved::Kind::ok)
            return {std::nullopt, refusalOf(resolved.kind)};
        platform::PasteboardContent content;
        content.fileURLs = {resolved.url};
        return {content};
    }
    return {std::nullopt, WriteResult::refused, true};
}

// Off the main thread: a file for each item (its own, or a temporary PNG of its bytes), as one
// file list. `fileDone` is set once every file has been looked at.
PreparedWrite prepareFileList(const std::vector<TempFileWriter::Source>& sources,
                              const std::shared_ptr<std::atomic<bool>>& abandoned, std::atomic<bool>& fileDone)
{
    PreparedWrite prepared;
    platform::PasteboardContent content;
    for (const TempFileWriter::Source& source : sources) {
        if (abandoned->load())
            return {};
        const std::optional<QUrl> url = TempFileWriter::url(source);
        prepared.offered.push_back(url.has_value());
        if (url)
            content.fileURLs.append(*url);
    }
    fileDone = true;
    if (content.fileURLs.isEmpty())
        prepared.refusal = WriteResult::sourceMissing;
    else
        prepared.content = std::move(content);
    return prepared;
}

platform::PasteboardContent richPasteboardItem(const QString& content, const std::optional<QByteArray>& rtfData,
                                               const std::optional<QByteArray>& htmlData)
{
    platform::PasteboardContent result;
    result.rtf = rtfData;
    result.html = htmlData;
    result.text = content;
    return result;
}

} // namespace

ClipboardWriter::ClipboardWriter(platform::Pasteboard& pasteboard, CapturePipeline& poll, Schedule schedule,
                                 QObject* parent)
    : QObject(parent), pasteboard_(pasteboard), poll_(poll), schedule_(std::move(schedule))
{
}

void ClipboardWriter::write(const ItemPtr& item, std::function<void(WriteResult)> done)
{
    supersedePendingWrite();
    const ContentType type = contentTypeOrText(item->contentTypeRaw());
    std::optional<QByteArray> imageData = item->imageData();
    if (!imageData && type != ContentType::image && type != ContentType::file) {
        done(writeText(*item));
        return;
    }
    OutgoingItem outgoing;
    outgoing.type = type;
    outgoing.imageData = std::move(imageData);
    if (const auto vector = item->vectorData())
        outgoing.vector = std::make_pair(item->vectorUTI().value_or(QStringLiteral("com.adobe.pdf")), *vector);
    outgoing.fileURL = item->fileURL();
    // Stored image bytes need no file: only a file the item names is waited for with a deadline.
    const bool needsNoFile = outgoing.imageData.has_value();
    startPendingWrite(
        item, needsNoFile,
        [outgoing = std::move(outgoing)](const std::shared_ptr<std::atomic<bool>>& abandoned, std::atomic<bool>& fileDone) {
            return prepare(outgoing, abandoned, fileDone);
        },
        [done = std::move(done)](WriteResult result, const std::vector<bool>&) { done(result); });
}

void ClipboardWriter::writeFiles(const std::vector<ItemPtr>& items,
                                 std::function<void(WriteResult, std::vector<ItemPtr> offered)> done)
{
    supersedePendingWrite();
    std::vector<TempFileWriter::Source> sources;
    sources.reserve(items.size());
    for (const ItemPtr& item : items)
        sources.push_back(TempFileWriter::source(*item));
    startPendingWrite(
        nullptr, false,
        [sources = std::move(sources)](const std::shared_ptr<std::atomic<bool>>& abandoned, std::atomic<bool>& fileDone) {
            return prepareFileList(sources, abandoned, fileDone);
        },
        [items, done = std::move(done)](WriteResult result, const std::vector<bool>& offered) {
            std::vector<ItemPtr> kept;
            for (size_t i = 0; i < offered.size() && i < items.size(); ++i)
                if (offered[i])
                    kept.push_back(items[i]);
            done(result, std::move(kept));
        });
}

void ClipboardWriter::startPendingWrite(ItemPtr item, bool needsNoFile, Prepare prepare, PendingDone done)
{
    // Seen now, so that a copy another application makes while the item is prepared supersedes it.
    captureBeforeOwnWrite();
    const quint64 serial = ++writeSerial_;
    const auto abandoned = std::make_shared<std::atomic<bool>>(false);
    const auto fileDone = std::make_shared<std::atomic<bool>>(needsNoFile);
    pendingWrite_ = PendingWrite{serial, std::move(item), std::move(done), pasteboard_.changeCount(), fileDone, abandoned, {}};
    QPointer<ClipboardWriter> self(this);
    // The worker holds the file however long the volume takes to answer one read; the paste
    // waits for it only until the deadline.
    pendingWrite_->cancelDeadline = schedule_(fileReadDeadline, [self, serial] {
        if (self)
            self->pendingWriteDeadlinePassed(serial);
    });
    // The worker gets copies only: the items themselves stay on the main thread.
    FileWorkers::shared().start([self, serial, prepare = std::move(prepare), abandoned, fileDone] {
        PreparedWrite prepared = prepare(abandoned, *fileDone);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, serial, prepared = std::move(prepared)] {
                if (self)
                    self->finishPendingWrite(serial, prepared);
            },
            Qt::QueuedConnection);
    });
}

void ClipboardWriter::pendingWriteDeadlinePassed(quint64 serial)
{
    if (!pendingWrite_ || pendingWrite_->serial != serial || pendingWrite_->fileDone->load())
        return; // done, or past the file and decoding (which takes as long as it takes)
    PendingWrite pending = std::move(*pendingWrite_);
    pendingWrite_.reset();
    *pending.abandoned = true;
    if (pending.item)
        refuse(refusalText(WriteResult::readTooSlow, contentTypeOrText(pending.item->contentTypeRaw())), pending.item->id());
    pending.done(WriteResult::readTooSlow, {});
}

void ClipboardWriter::finishPendingWrite(quint64 serial, const PreparedWrite& prepared)
{
    if (!pendingWrite_ || pendingWrite_->serial != serial)
        return;
    PendingWrite pending = std::move(*pendingWrite_);
    pendingWrite_.reset();
    if (pending.cancelDeadline)
        pending.cancelDeadline();
    // A copy made meanwhile, by another application, is newer than this one: it is kept, and stays.
    captureBeforeOwnWrite();
    if (pasteboard_.changeCount() != pending.changeCount) {
        pending.done(WriteResult::superseded, {});
        return;
    }
    if (prepared.textInstead && pending.item) {
        pending.done(writeText(*pending.item), {});
        return;
    }
    if (!prepared.content) {
        if (pending.item)
            refuse(refusalText(prepared.refusal, contentTypeOrText(pending.item->contentTypeRaw())), pending.item->id());
        pending.done(prepared.refusal, prepared.offered);
        return;
    }
    pending.done(writeToPasteboard(*prepared.content) ? WriteResult::written : WriteResult::refused, prepared.offered);
}

void ClipboardWriter::supersedePendingWrite()
{
    if (!pendingWrite_)
        return;
    PendingWrite pending = std::move(*pendingWrite_);
    pendingWrite_.reset();
    if (pending.cancelDeadline)
        pending.cancelDeadline();
    *pending.abandoned = true;
    pending.done(WriteResult::superseded, {});
}

ClipboardWriter::WriteResult ClipboardWriter::writeText(const ClipboardItem& item)
{
    if (item.content().isEmpty()) {
        refuse("skipped empty text item", item.id());
        return WriteResult::refused;
    }
    // One write replaces every format at once, so no separate clear is needed before it.
    return writeToPasteboard(richPasteboardItem(item.content(), item.rtfData(), item.htmlData())) ? WriteResult::written
                                                                                                 : WriteResult::refused;
}

bool ClipboardWriter::writeMergedText(const std::vector<ItemPtr>& items, const QString& separator)
{
    supersedePendingWrite();
    QStringList texts;
    texts.reserve(static_cast<qsizetype>(items.size()));
    for (const auto& entry : items)
        texts.append(entry->content());
    platform::PasteboardContent content;
    content.text = TextSeparators::merge(texts, separator);
    return writeToPasteboard(content);
}

bool ClipboardWriter::writeOutgoingText(const QString& text)
{
    supersedePendingWrite();
    platform::PasteboardContent content;
    content.text = text;
    return writeToPasteboard(content);
}

bool ClipboardWriter::writeFileURLs(const QList<QUrl>& urls)
{
    supersedePendingWrite();
    if (!urls.isEmpty()) {
        platform::PasteboardContent content;
        content.fileURLs = urls;
        return writeToPasteboard(content);
    }
    captureBeforeOwnWrite();
    pasteboard_.clearContents();
    poll_.syncChangeCountToPasteboard();
    return true;
}

bool ClipboardWriter::writeToPasteboard(const platform::PasteboardContent& content)
{
    captureBeforeOwnWrite();
    const bool written = pasteboard_.write(content);
    poll_.syncChangeCountToPasteboard();
    return written;
}

void ClipboardWriter::captureBeforeOwnWrite()
{
    // Another application's copy made just before our write may have been read already without
    // the poll having taken it (the reader hands it over through the event loop), or wait for a
    // poll that passes while a batch pastes: it is captured now, before our write replaces it.
    QCoreApplication::sendPostedEvents(&pasteboard_, QEvent::MetaCall);
    poll_.captureNewCopies();
}
