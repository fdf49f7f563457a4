#pragma once

#include "Marbletab/Models/ClipboardItem.h"

#include <QString>
#include <QUrl>

#include <optional>

// Hands a history item out as a file: stored images and texts are written into the private
// "Marbletab-QL" folder (named by the item's id, never by its data) and reused until the item
// changes or goes; items that stand for a file elsewhere get that file. A preview's copies live
// apart, in its "Preview" subfolder, so that closing a preview never takes away a file another
// application was handed. Main thread in practice; keeps no state but its folders.
class TempFileWriter {
public:
    TempFileWriter() = delete;

    enum class Use {
        handOut, // to other applications (clipboard, drag): kept until the item changes or goes
        preview, // for the preview window: removed when the preview moves on or closes
    };

    // The file for the item, or nothing when there is none to be had.
    static std::optional<QUrl> url(const ClipboardItem& item, Use use = Use::handOut);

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
    static std::optional<QUrl> writeImage(const ClipboardItem& item, const QString& folder);
    static std::optional<QUrl> writeText(const ClipboardItem& item, const QString& folder);
    static std::optional<QUrl> existingFileURL(const ClipboardItem& item);
};
