#pragma once

#include "Marbletab/Models/ClipboardItem.h"

#include <QString>
#include <QUrl>

#include <optional>

// Hands a history item out as a file: stored images and texts are written once per run into the
// private "Marbletab-QL" folder (named by the item's id, never by its data); items that stand for a
// file elsewhere get that file. Main thread in practice; keeps no state but its folder.
class TempFileWriter {
public:
    TempFileWriter() = delete;

    // The file for the item, or nothing when there is none to be had.
    static std::optional<QUrl> url(const ClipboardItem& item);

    // Removes the folder and everything in it (at launch and at quit).
    static void cleanup();

    // The folder, created private on demand; nothing when the private folder is unusable.
    static std::optional<QString> directory();

private:
    static std::optional<QUrl> writeImage(const ClipboardItem& item);
    static std::optional<QUrl> writeText(const ClipboardItem& item);
    static std::optional<QUrl> existingFileURL(const ClipboardItem& item);
};
