/*
 * Derives a title, a source file and the inputs of a path look-up from one clipboard item, all by
 * its stored type. The type is parsed from its raw form at each use; an unknown one is titled like
 * a text and is not file-backed. fileLookup() copies the strings out, and fileTitle() later
 * combines them with the resolved path, without touching the item again.
 */
#include "Marbletab/OverlayWindow/PreviewItem.h"

#include "Marbletab/Models/ClipboardItem.h"
#include "Marbletab/Services/MountSnapshot.h"
#include "Marbletab/Utilities/TextUtilities.h"

#include <QFileInfo>

PreviewItem::PreviewItem(std::shared_ptr<ClipboardItem> item)
    : item_(std::move(item))
{
}

TempFileWriter::Source PreviewItem::previewSource() const
{
    return TempFileWriter::source(*item_);
}

std::optional<PreviewItem::FileLookup> PreviewItem::fileLookup(const ClipboardItem& item)
{
    const std::optional<ContentType> type = fromString<ContentType>(item.contentTypeRaw());
    // An unknown type is an empty optional, which equals neither value, so it gets no look-up.
    const bool fileBacked = type == ContentType::file || (type == ContentType::image && !item.hasImageData());
    if (!fileBacked)
        return std::nullopt;
    return FileLookup{item.fileURL(), item.fileDisplayName(), item.content()};
}

QString PreviewItem::fileTitle(const FileLookup& lookup, const FileReference::Resolved& resolved)
{
    if (lookup.displayName)
        return *lookup.displayName;
    if (resolved.kind == FileReference::Resolved::Kind::ok)
        return QFileInfo(resolved.url.toLocalFile()).fileName();
    return lookup.content;
}

QString PreviewItem::previewItemTitle() const
{
    const ClipboardItem& item = *item_;
    switch (fromString<ContentType>(item.contentTypeRaw()).value_or(ContentType::text)) {
    case ContentType::url:
        return item.content();
    case ContentType::image:
        return QStringLiteral("Image \u2014 ") + item.formattedDate();
    case ContentType::file: {
        const FileLookup lookup{item.fileURL(), item.fileDisplayName(), item.content()};
        // fileTitle() tests this too, but only after its argument is resolved; returning here
        // spares a named file the path look-up on this thread.
        if (lookup.displayName)
            return *lookup.displayName;
        return fileTitle(lookup, FileReference::resolve(lookup.path, MountSnapshot::current()));
    }
    case ContentType::text:
    case ContentType::code:
    case ContentType::email:
    case ContentType::phone:
    case ContentType::color: break;
    }
    // A long text stays in the store: its title comes from the head its row keeps.
    const QString content = item.contentHead();
    // A view into `content`, which therefore has to be a named local that outlives it.
    const QStringView trimmed = trimmedWhitespace(content);
    if (trimmed.isEmpty())
        return item.typeLabel();
    // Counted in graphemes, so an emoji or accented letter made of several code units is kept or
    // dropped whole.
    return leftGraphemes(trimmed, kTitleLength).toString();
}
