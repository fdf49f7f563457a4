#pragma once

#include "Marbletab/Models/ClipboardItem.h"
#include "Marbletab/Models/ContentType.h"

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <optional>

// Hands a history item out as a file: stored images and texts are written into the private
// "Marbletab-QL" folder (named by the item's id, never by its data) and reused until the item
// changes or goes; items that stand for a file elsewhere get that file. A preview's copies live
// apart, in its "Preview" subfolder, so that closing a preview never takes away a file another
// application was handed. Stored PNG bytes are written as they are, never decoded. The item is
// read on the main thread (source()); the file is written on any thread (url() of a source).
// Keeps no state but its folders.
class TempFileWriter {
public:
    TempFileWriter() = delete;

    enum class Use {
        handOut, // to other applications (clipboard, drag): kept until the item changes or goes
        preview, // for the preview window: removed when the preview moves on or closes
    };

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
    static std::optional<QUrl> url(const Source& source, Use use = Use::handOut);
    // Both halves at once, on the main thread (small files of our own only).
    static std::optional<QUrl> url(const ClipboardItem& item, Use use = Use::handOut) { return url(source(item), use); }

    // Removes the files written for the item, of either use: its text or image changed, or the
    // item is gone. A file that is the item's own (a file item) is never touched.
    static void discard(const QUuid& itemID);
    // Removes the preview's copy of the item.
    static void discardPreview(const QUuid& itemID);

    // Removes the folder and everything in it (at launch and at quit).
    static void cleanup();

    // The folder for a use, created private on demand; nothing when it is unusable.
    static std::optional<QString> directory(Use use = Use::handOut);

private:
    static std::optional<QUrl> writeImage(const Source& source, const QString& folder);
    static std::optional<QUrl> writeText(const Source& source, const QString& folder);
    static std::optional<QUrl> existingFileURL(const Source& source);
};
