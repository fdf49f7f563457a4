#pragma once

#include <QString>
#include <QUrl>

namespace platform {

// Shows a file in the desktop's file manager with the file selected, through
// org.freedesktop.FileManager1.ShowItems. When no file manager serves that name nothing else is
// tried: opening the folder with whatever program handles folders can start anything (a text
// editor, a terminal) and takes the keyboard from the user. Never waits for the file manager.
class FileViewer {
public:
    FileViewer() = delete;

    static void reveal(const QUrl& fileURL);
    // The same on the bus registered under `connectionName` (tests use a private bus).
    static void reveal(const QUrl& fileURL, const QString& connectionName);
};

} // namespace platform
