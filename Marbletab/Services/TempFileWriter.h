#pragma once

#include "Marbletab/Models/ClipboardItem.h"
#include "Marbletab/Models/ContentType.h"

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <optional>

// Hands a history item out as a file: stored images and texts are written once per run into the
// private "Marbletab-QL" folder (named by the item's id, never by its data); items that stand for a
// file elsewhere get that file. Stored image bytes are written as they are, never decoded. The
// item is read on the main thread (source()); the file is written on any thread (url()).
class TempFileWriter {
public:
    TempFileWriter() = delete;

    // What writing an item's file needs, copied from the item.
    struct Source {
        QUuid id;
        ContentType type = ContentType::text;
        std::optional<QByteArray> imageData;
        std::optional<QByteArray> rtfData;
        QString text;
        std::optional<QString> fileURL;
    };
    // Main thread: reads only what the item's kind needs.
    static Source source(const ClipboardItem& item);

    // The file for the item, or nothing when there is none to be had. Any thread; a file item's
    // path is looked at here.
    static std::optional<QUrl> url(const Source& source);
    // Both halves at once, on the main thread (small files of our own only).
    static std::optional<QUrl> url(const ClipboardItem& item) { return url(source(item)); }

    // Removes the folder and everything in it (at launch and at quit).
    static void cleanup();

    // The folder, created private on demand; nothing when the private folder is unusable.
    static std::optional<QString> directory();

private:
    static std::optional<QUrl> writeImage(const Source& source);
    static std::optional<QUrl> writeText(const Source& source);
    static std::optional<QUrl> existingFileURL(const Source& source);
};
