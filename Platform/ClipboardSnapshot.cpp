/*
 * Converts between the content this program puts on the clipboard and a full clipboard state keyed
 * by MIME name. of() enters each form that is present, and its sequence of checks sets the order
 * in which the formats are offered. toContent() goes the other way, looking up most forms by name
 * but taking the text and the image from their own fields.
 */
#include "Platform/ClipboardSnapshot.h"

#include "Platform/Pasteboard.h"

namespace platform {

ClipboardSnapshot ClipboardSnapshot::of(const PasteboardContent& content)
{
    ClipboardSnapshot snapshot;
    const auto put = [&](const QString& type, const QByteArray& bytes) {
        snapshot.formats.append(type);
        snapshot.data.insert(type, bytes);
    };
    if (content.rtf)
        put(PasteboardType::rtf, *content.rtf);
    if (content.html)
        put(PasteboardType::html, *content.html);
    if (content.text) {
        put(PasteboardType::string, content.text->toUtf8());
        snapshot.text = content.text;
    }
    if (content.vector)
        put(PasteboardType::mimeTypeForIdentifier(content.vector->first), content.vector->second);
    if (content.png)
        put(PasteboardType::png, *content.png);
    if (content.tiff)
        put(PasteboardType::tiff, *content.tiff);
    if (content.encodedImage)
        put(content.encodedImage->first, content.encodedImage->second);
    if (!content.fileURLs.isEmpty()) {
        // The same file list goes out in two encodings, and toContent() reads the second only when
        // the first is absent.
        put(PasteboardType::uriList, PasteboardContent::uriList(content.fileURLs));
        put(PasteboardType::gnomeCopiedFiles, PasteboardContent::copiedFiles(content.fileURLs));
    }
    return snapshot;
}

PasteboardContent ClipboardSnapshot::toContent() const
{
    namespace T = PasteboardType;
    const auto read = [this](const QString& type) -> std::optional<QByteArray> {
        const auto it = data.constFind(type);
        return it == data.constEnd() ? std::nullopt : std::optional<QByteArray>(*it);
    };
    PasteboardContent content;
    if (const auto list = read(T::uriList))
        content.fileURLs = Pasteboard::fileURLsFromURIList(*list).value_or(QList<QUrl>());
    else if (const auto files = read(T::gnomeCopiedFiles))
        content.fileURLs = Pasteboard::fileURLsFromCopiedFiles(*files).value_or(QList<QUrl>());
    // Empty text is left out, so content.text, when set here, has at least one character.
    if (text && !text->isEmpty())
        content.text = text;
    content.rtf = read(T::rtf);
    if (!content.rtf)
        content.rtf = read(T::rtfAlternative);
    content.html = read(T::html);
    if (const auto pdf = read(T::pdf))
        content.vector = std::make_pair(T::pdf, *pdf);
    // PNG bytes have a field of their own. Other bytes need a type told from their contents; when
    // that name is empty, the image is left out.
    if (image && image->isPNG)
        content.png = image->bytes;
    else if (const QString type = image ? PasteboardImage::mimeTypeOf(image->bytes) : QString(); !type.isEmpty())
        content.encodedImage = std::make_pair(type, image->bytes);
    return content;
}

} // namespace platform
