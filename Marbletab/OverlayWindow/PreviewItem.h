#pragma once

#include "Marbletab/Models/FileReference.h"
#include "Marbletab/Services/TempFileWriter.h"

#include <QSet>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

class ClipboardItem;

// One history item as the preview shows it: the file that previews it and a title by its kind.
// Main thread (it reads the item).
class PreviewItem {
public:
    explicit PreviewItem(std::shared_ptr<ClipboardItem> item);

    const std::shared_ptr<ClipboardItem>& item() const { return item_; }

    // What the preview's file is written from: a private temporary file for stored images and
    // texts (TempFileWriter::url() writes it once, on a worker), the item's own file for file items.
    TempFileWriter::Source previewSource() const;
    // Links: the link text. Images: "Image — " and the date. Files: the display name, else the
    // resolved file's name, else the content. Everything else: the trimmed content (of a long
    // one, its beginning) cut to 80 characters, else the type's label.
    QString previewItemTitle() const;

    // What a file-backed item needs to find its file: copied on the main thread, so that the
    // look-up, which touches a path elsewhere (a network mount can hang), can run on a worker.
    struct FileLookup {
        std::optional<QString> path;
        std::optional<QString> displayName;
        QString content;
    };
    // For file items and for images without stored image data; none for the rest.
    static std::optional<FileLookup> fileLookup(const ClipboardItem& item);
    // The title of a file-backed item once its path is resolved.
    static QString fileTitle(const FileLookup& lookup, const FileReference::Resolved& resolved);

    static constexpr int kTitleLength = 80;

private:
    std::shared_ptr<ClipboardItem> item_;
};
