// Putting history items back on the clipboard.
#include "Marbletab/Services/ClipboardManager.h"

#include "Marbletab/Models/FileReference.h"
#include "Marbletab/Models/TextSeparator.h"
#include "Marbletab/Services/MountSnapshot.h"
#include "Marbletab/Utilities/RegularFile.h"
#include "Platform/ImageDecodeBudget.h"
#include "Platform/Logging.h"

#include <QCoreApplication>
#include <QImage>
#include <QImageReader>
#include <QPointer>
#include <QThreadPool>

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

// An image or file item as the worker prepares it, copied from the item on the main thread.
struct OutgoingItem {
    ContentType type = ContentType::image;
    std::optional<QByteArray> imageData;
    std::optional<std::pair<QString, QByteArray>> vector;
    std::optional<QString> fileURL;
};

// What the worker made of it: the formats to write, or why nothing is written. `textInstead`
// when stored bytes of an item that is no image did not decode: it is written as text.
struct PreparedWrite {
    std::optional<platform::PasteboardContent> content;
    const char* refusal = nullptr;
    bool textInstead = false;
};

// Off the main thread: decodes and encodes, and opens a named file only when it is regular.
PreparedWrite prepare(const OutgoingItem& item)
{
    if (item.imageData) {
        const QImage image = platform::ImageDecodeBudget::fromData(*item.imageData);
        const std::optional<QByteArray> png =
            platform::PasteboardImage::isPNGData(*item.imageData) ? item.imageData : std::nullopt;
        if (!image.isNull() || png) {
            // Image forms only. A file list of a copy in our private folder would be a text form
            // too (Qt programs paste a file list as its addresses), naming a file we delete later.
            platform::PasteboardContent content;
            if (item.vector)
                content.vector = *item.vector;
            putImage(content, image, png);
            return {content};
        }
    }
    const auto resolved = FileReference::resolve(item.fileURL, MountSnapshot::current());
    if (item.type == ContentType::image) {
        if (resolved.kind != FileReference::Resolved::Kind::ok)
            return {std::nullopt, "skipped image item with no usable bytes"};
        RegularFile::Probe probe;
        const std::unique_ptr<QFile> file = RegularFile::open(resolved.url.toLocalFile(), &probe);
        if (!file)
            return {std::nullopt, "refused image item whose file is not a regular file"};
        platform::PasteboardContent content;
        content.fileURLs = {resolved.url};
        // Too large to decode: the file alone.
        if (probe.size <= ClipboardManager::imageFileByteCap) {
            QImageReader reader(file.get());
            if (const QImage image = platform::ImageDecodeBudget::read(reader); !image.isNull())
                putImage(content, image, std::nullopt);
        }
        return {content};
    }
    if (item.type == ContentType::file) {
        if (resolved.kind != FileReference::Resolved::Kind::ok)
            return {std::nullopt, "refused stale file item"};
        platform::PasteboardContent content;
        content.fileURLs = {resolved.url};
        return {content};
    }
    return {std::nullopt, nullptr, true};
}

} // namespace

platform::PasteboardContent ClipboardManager::richPasteboardItem(const QString& content,
                                                                 const std::optional<QByteArray>& rtfData,
                                                                 const std::optional<QByteArray>& htmlData)
{
    platform::PasteboardContent result;
    result.rtf = rtfData;
    result.html = htmlData;
    result.text = content;
    return result;
}

void ClipboardManager::write(const ItemPtr& item, std::function<void(WriteResult)> done)
{
    supersedePendingWrite();
    const ContentType type = contentTypeOrText(item->contentTypeRaw());
    std::optional<QByteArray> imageData = item->imageData();
    if (!imageData && type != ContentType::image && type != ContentType::file) {
        done(writeText(*item));
        return;
    }
    // Seen now, so that a copy another application makes while the item is prepared supersedes it.
    captureBeforeOwnWrite();

    OutgoingItem outgoing;
    outgoing.type = type;
    outgoing.imageData = std::move(imageData);
    if (const auto vector = item->vectorData())
        outgoing.vector = std::make_pair(item->vectorUTI().value_or(QStringLiteral("com.adobe.pdf")), *vector);
    outgoing.fileURL = item->fileURL();

    const quint64 serial = ++writeSerial_;
    pendingWrite_ = PendingWrite{serial, item, std::move(done), d_.pasteboard->changeCount()};
    QPointer<ClipboardManager> self(this);
    // The worker gets copies only: the item itself stays on the main thread.
    QThreadPool::globalInstance()->start([self, serial, outgoing = std::move(outgoing)] {
        PreparedWrite prepared = prepare(outgoing);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, serial, prepared = std::move(prepared)] {
                if (self)
                    self->finishPendingWrite(serial, prepared.content, prepared.refusal, prepared.textInstead);
            },
            Qt::QueuedConnection);
    });
}

void ClipboardManager::finishPendingWrite(quint64 serial, const std::optional<platform::PasteboardContent>& content,
                                          const char* refusal, bool textInstead)
{
    if (!pendingWrite_ || pendingWrite_->serial != serial)
        return;
    PendingWrite pending = std::move(*pendingWrite_);
    pendingWrite_.reset();
    // A copy made meanwhile, by another application, is newer than this one: it is kept, and stays.
    captureBeforeOwnWrite();
    if (d_.pasteboard->changeCount() != pending.changeCount) {
        pending.done(WriteResult::superseded);
        return;
    }
    if (textInstead) {
        pending.done(writeText(*pending.item));
        return;
    }
    if (!content) {
        refuse(refusal, pending.item->id());
        pending.done(WriteResult::refused);
        return;
    }
    pending.done(writeToPasteboard(*content) ? WriteResult::written : WriteResult::refused);
}

void ClipboardManager::supersedePendingWrite()
{
    if (!pendingWrite_)
        return;
    PendingWrite pending = std::move(*pendingWrite_);
    pendingWrite_.reset();
    pending.done(WriteResult::superseded);
}

ClipboardManager::WriteResult ClipboardManager::writeText(const ClipboardItem& item)
{
    if (item.content().isEmpty()) {
        refuse("skipped empty text item", item.id());
        return WriteResult::refused;
    }
    // One write replaces every format at once, so no separate clear is needed before it.
    return writeToPasteboard(richPasteboardItem(item.content(), item.rtfData(), item.htmlData())) ? WriteResult::written
                                                                                                 : WriteResult::refused;
}

bool ClipboardManager::writeMergedText(const std::vector<ItemPtr>& items, const QString& separator)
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

bool ClipboardManager::writeOutgoingText(const QString& text)
{
    supersedePendingWrite();
    platform::PasteboardContent content;
    content.text = text;
    return writeToPasteboard(content);
}

bool ClipboardManager::writeFileURLs(const QList<QUrl>& urls)
{
    supersedePendingWrite();
    if (!urls.isEmpty()) {
        platform::PasteboardContent content;
        content.fileURLs = urls;
        return writeToPasteboard(content);
    }
    captureBeforeOwnWrite();
    d_.pasteboard->clearContents();
    syncChangeCountToPasteboard();
    return true;
}

bool ClipboardManager::writeToPasteboard(const platform::PasteboardContent& content)
{
    captureBeforeOwnWrite();
    const bool written = d_.pasteboard->write(content);
    syncChangeCountToPasteboard();
    return written;
}

void ClipboardManager::captureBeforeOwnWrite()
{
    // Another application's copy made just before our write may have been read already without
    // the poll having taken it (the reader hands it over through the event loop), or wait for a
    // poll that passes while a batch pastes: it is captured now, before our write replaces it.
    QCoreApplication::sendPostedEvents(d_.pasteboard, QEvent::MetaCall);
    captureNewCopies();
}
