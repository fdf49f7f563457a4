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
    if (!content.fileURLs.isEmpty()) {
        put(PasteboardType::uriList, PasteboardContent::uriList(content.fileURLs));
        put(PasteboardType::gnomeCopiedFiles, PasteboardContent::copiedFiles(content.fileURLs));
    }
    return snapshot;
}

} // namespace platform
