#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include <chrono>
#include <optional>

// Reads what the preview window shows of a file, within limits, on any thread: only regular
// files are opened (a FIFO, a device or a folder is described, never read), texts are cut at a
// byte limit and images are decoded to at most the size they are shown at.
class PreviewFileReader {
public:
    PreviewFileReader() = delete;

    enum class Mode {
        file, // the image when the file holds one, its text when it is a text file, else a description
        text, // the text, else a description
    };

    struct Content {
        enum class Kind { image, text, file };
        Kind kind = Kind::file;
        QImage image;
        QString text;
        bool truncated = false;
        // The description: name, full path, size (regular files only), whether it is a folder.
        QString fileName;
        QString path;
        std::optional<qint64> size;
        bool isFolder = false;
        bool exists = false;
    };

    static constexpr qint64 kTextByteLimit = 1 << 20;
    static constexpr qint64 kImageFileLimit = 64ll << 20;
    // How long a preview reads its file: one on a volume that does not answer is let go, and
    // described instead (a text read in part is marked truncated).
    static constexpr std::chrono::seconds kReadDeadline{5};

    // `imageBound`: the largest size an image is decoded to (kept in proportion).
    static Content read(const QString& path, Mode mode, const QSize& imageBound);
    // A text held in memory, cut as a file's text is.
    static Content fromText(const QString& text);
};
