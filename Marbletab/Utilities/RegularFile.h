#pragma once

#include <QFile>
#include <QString>

#include <memory>
#include <optional>

// Opens a file that another program named (a copied path, an item's source file) without ever
// waiting on it: only a regular file, after links, is opened. The open does not block (a FIFO
// would wait for a writer) and the check is made on the open descriptor, so the file cannot be
// swapped between the check and the read. Any thread.
class RegularFile {
public:
    RegularFile() = delete;

    // What the path names, as far as a stat can tell without reading it.
    struct Probe {
        bool exists = false;
        bool isFolder = false;
        bool isRegular = false;
        qint64 size = 0; // regular files only
    };

    // The open file (read-only, blocking reads) when the path names a regular file; nothing
    // otherwise. `probe`, when given, says what the path named either way.
    static std::unique_ptr<QFile> open(const QString& path, Probe* probe = nullptr);
};
