#pragma once

#include "Platform/Pasteboard.h"

#include <QObject>
#include <QString>
#include <QUrl>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class CapturePipeline;
class ClipboardItem;

// Puts history items and texts of ours on the clipboard. Every write takes the clipboard's new
// state as our own, so the poll passes over it, after the copies other applications made before
// it were captured. Main thread only.
class ClipboardWriter : public QObject {
    Q_OBJECT

public:
    using ItemPtr = std::shared_ptr<ClipboardItem>;
    // Runs `work` once on the main thread after `seconds`; the result cancels it.
    using Schedule = std::function<std::function<void()>(double seconds, std::function<void()> work)>;

    ClipboardWriter(platform::Pasteboard& pasteboard, CapturePipeline& poll, Schedule schedule,
                    QObject* parent = nullptr);

    enum class WriteResult {
        written,
        superseded, // the clipboard changed before the item was ready: nothing written
        // Refusals: nothing written, the clipboard unchanged.
        refused,        // nothing usable (an empty text, bytes that do not decode), or the clipboard refused it
        sourceMissing,  // the item's file is gone
        volumeOffline,  // the item's file lies on a drive that is not mounted
        notRegularFile, // the item's file is a device, a pipe or a folder: it is never read
        readTooSlow,    // the item's file was not read within fileReadDeadline
    };
    static bool isRefusal(WriteResult result) { return result != WriteResult::written && result != WriteResult::superseded; }
    // How long a write waits for the item's file (looked up and read on a worker) before it
    // gives up: a file on a stalled network or FUSE volume must not hold a paste.
    static constexpr double fileReadDeadline = 3.0;
    // The largest file an image item's own file may be to be decoded (within the decode budget).
    static constexpr qint64 imageFileByteCap = 256LL * 1024 * 1024;

    // Puts one item on the clipboard. A text is written before this returns. An image or a file
    // is prepared on a worker (a named file is opened only when it is a regular file and read
    // within fileReadDeadline, images are decoded within the decode budget and encoded there)
    // and written once ready, unless the clipboard changed or another write began meanwhile.
    // `done` runs once, on the main thread.
    void write(const ItemPtr& item, std::function<void(WriteResult)> done);
    // False when the clipboard refused the write.
    bool writeMergedText(const std::vector<ItemPtr>& items, const QString& separator);
    bool writeOutgoingText(const QString& text);
    // An empty list clears the clipboard.
    bool writeFileURLs(const QList<QUrl>& urls);
    // Puts image and file items on the clipboard as one file list: each item's own file, or a
    // temporary PNG of its bytes. The files are looked at and written on a worker, within
    // fileReadDeadline, like one item's; an item without a file is left out. `done` gets the
    // items the list holds, once, on the main thread (sourceMissing when it holds none).
    void writeFiles(const std::vector<ItemPtr>& items, std::function<void(WriteResult, std::vector<ItemPtr> offered)> done);

    // What a worker made of a write (defined with the writer).
    struct PreparedWrite;

private:
    WriteResult writeText(const ClipboardItem& item);
    // Every write of ours reaches the clipboard here.
    bool writeToPasteboard(const platform::PasteboardContent& content);
    void captureBeforeOwnWrite();
    // Prepares on a worker what `prepare` makes (sets `fileDone` once past the files) and writes
    // it, or tells `done` why not; `item` is the one item written, none for a file list.
    using Prepare = std::function<PreparedWrite(const std::shared_ptr<std::atomic<bool>>& abandoned, std::atomic<bool>& fileDone)>;
    using PendingDone = std::function<void(WriteResult, const std::vector<bool>& offered)>;
    void startPendingWrite(ItemPtr item, bool needsNoFile, Prepare prepare, PendingDone done);
    void finishPendingWrite(quint64 serial, const PreparedWrite& prepared);
    // The deadline of the pending write's file: given up unless the worker is past the file.
    void pendingWriteDeadlinePassed(quint64 serial);
    // Tells the write still being prepared that it will not be written.
    void supersedePendingWrite();

    platform::Pasteboard& pasteboard_;
    CapturePipeline& poll_;
    Schedule schedule_;
    // The item (or file list) being prepared on a worker; any later write supersedes it.
    struct PendingWrite {
        quint64 serial = 0;
        ItemPtr item; // none for a file list
        PendingDone done;
        qint64 changeCount = 0;
        // Set by the worker once it is done with the item's file (or it had none).
        std::shared_ptr<std::atomic<bool>> fileDone;
        // Ends the worker's reading early; the deadline's timer, cancelled when the write ends.
        std::shared_ptr<std::atomic<bool>> abandoned;
        std::function<void()> cancelDeadline;
    };
    std::optional<PendingWrite> pendingWrite_;
    quint64 writeSerial_ = 0;
};
