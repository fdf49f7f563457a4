// Putting history items back on the clipboard.
#include "Marbletab/Services/ClipboardManager.h"

#include "Marbletab/Models/FileReference.h"
#include "Marbletab/Models/TextSeparator.h"
#include "Marbletab/Services/MountSnapshot.h"
#include "Marbletab/Services/TempFileWriter.h"
#include "Platform/ImageDecodeBudget.h"
#include "Platform/Logging.h"

#include <QCoreApplication>
#include <QImage>
#include <QImageReader>

namespace T = platform::PasteboardType;

namespace {

void refuse(const char* what, const ClipboardItem& item)
{
    platform::printLine(QStringLiteral("ClipboardManager: write() %1 (%2)")
                            .arg(QLatin1String(what), item.id().toString(QUuid::WithoutBraces).toUpper()));
}

// The image forms other applications paste: PNG and TIFF. An image too large to decode (null
// here) goes as its PNG alone.
void putImage(platform::PasteboardContent& content, const QImage& image, const std::optional<QByteArray>& png)
{
    content.png = png ? *png : platform::Pasteboard::pngData(image);
    const QByteArray tiff = image.isNull() ? QByteArray() : platform::Pasteboard::tiffData(image);
    if (!tiff.isEmpty())
        content.tiff = tiff;
}

// Another application's copy made just before our write may have been read already without the
// poll having taken it: the reader hands it over through the event loop. It is delivered and
// captured now, before our write replaces it on the clipboard.
void captureBeforeOwnWrite(ClipboardManager& manager, platform::Pasteboard& pasteboard)
{
    QCoreApplication::sendPostedEvents(&pasteboard, QEvent::MetaCall);
    manager.pollTick();
}

QImage decodedFile(const QString& path)
{
    QImageReader reader(path);
    return platform::ImageDecodeBudget::read(reader);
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

bool ClipboardManager::write(const ClipboardItem& item)
{
    captureBeforeOwnWrite(*this, *d_.pasteboard);
    auto& pasteboard = *d_.pasteboard;
    const ContentType type = contentTypeOrText(item.contentTypeRaw());

    // One write replaces every format at once, so no separate clear is needed before it.
    if (const auto bytes = item.imageData()) {
        const QImage image = platform::ImageDecodeBudget::fromData(*bytes);
        const std::optional<QByteArray> png = platform::PasteboardImage::isPNGData(*bytes) ? bytes : std::nullopt;
        if (!image.isNull() || png) {
            platform::PasteboardContent content;
            if (const auto vector = item.vectorData()) {
                content.vector = std::make_pair(item.vectorUTI().value_or(QStringLiteral("com.adobe.pdf")), *vector);
                putImage(content, image, png);
                return pasteboard.write(content);
            }
            if (const auto url = TempFileWriter::url(item)) {
                const QImage fromFile = decodedFile(url->toLocalFile());
                putImage(content, fromFile.isNull() ? image : fromFile, fromFile.isNull() ? png : std::nullopt);
                content.fileURLs = {*url};
            } else {
                putImage(content, image, png);
            }
            return pasteboard.write(content);
        }
    }
    if (type == ContentType::image) {
        const auto resolved = FileReference::resolve(item.fileURL(), MountSnapshot::current());
        if (resolved.kind != FileReference::Resolved::Kind::ok) {
            refuse("skipped image item with no usable bytes", item);
            return false;
        }
        platform::PasteboardContent content;
        content.fileURLs = {resolved.url};
        const QImage image(resolved.url.toLocalFile());
        if (!image.isNull())
            putImage(content, image, std::nullopt);
        return pasteboard.write(content);
    }
    if (type == ContentType::file) {
        const auto resolved = FileReference::resolve(item.fileURL(), MountSnapshot::current());
        if (resolved.kind != FileReference::Resolved::Kind::ok) {
            refuse("refused stale file item", item);
            return false;
        }
        platform::PasteboardContent content;
        content.fileURLs = {resolved.url};
        return pasteboard.write(content);
    }
    if (item.content().isEmpty()) {
        refuse("skipped empty text item", item);
        return false;
    }
    return pasteboard.write(richPasteboardItem(item.content(), item.rtfData(), item.htmlData()));
}

void ClipboardManager::writeMergedText(const std::vector<ItemPtr>& items, const QString& separator)
{
    QStringList texts;
    texts.reserve(static_cast<qsizetype>(items.size()));
    for (const auto& entry : items)
        texts.append(entry->content());
    platform::PasteboardContent content;
    content.text = TextSeparators::merge(texts, separator);
    captureBeforeOwnWrite(*this, *d_.pasteboard);
    d_.pasteboard->write(content);
    syncChangeCountToPasteboard();
}

bool ClipboardManager::writeOutgoingText(const QString& text)
{
    platform::PasteboardContent content;
    content.text = text;
    captureBeforeOwnWrite(*this, *d_.pasteboard);
    const bool written = d_.pasteboard->write(content);
    syncChangeCountToPasteboard();
    return written;
}

void ClipboardManager::writeFileURLs(const QList<QUrl>& urls)
{
    captureBeforeOwnWrite(*this, *d_.pasteboard);
    if (urls.isEmpty()) {
        d_.pasteboard->clearContents();
    } else {
        platform::PasteboardContent content;
        content.fileURLs = urls;
        d_.pasteboard->write(content);
    }
    syncChangeCountToPasteboard();
}
