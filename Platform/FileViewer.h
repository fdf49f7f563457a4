#pragma once

#include <QString>
#include <QUrl>

#include <functional>

namespace platform {

// Shows a file in the desktop's file manager with the file selected
// (org.freedesktop.FileManager1.ShowItems), or, when no file manager answers, opens the folder
// holding it. Never waits for the file manager.
class FileViewer {
public:
    FileViewer() = delete;

    static void reveal(const QUrl& fileURL);
    // The same on the bus registered under `connectionName`, with `openFolder` as the fallback
    // (tests use a private bus and record the fallback).
    static void reveal(const QUrl& fileURL, const QString& connectionName,
                       std::function<void(const QUrl& folder)> openFolder);
};

} // namespace platform
