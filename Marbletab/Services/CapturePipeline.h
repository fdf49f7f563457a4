#pragma once

#include "Marbletab/Models/ClipboardItem.h"
#include "Marbletab/Services/DuplicateCheck.h"
#include "Marbletab/Services/LongTextCapture.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QTimer;
class CapturePrivacy;
class CaptureSaveQueue;
class HistoryList;
class SnippetManager;
namespace platform {
class Pasteboard;
}

// Watches the clipboard and turns each new state another application made into history items,
// after the privacy filters and the capture rules, oldest first. Main thread only.
class CapturePipeline : public QObject {
    Q_OBJECT

public:
    using ItemPtr = std::shared_ptr<ClipboardItem>;

    struct Parts {
        platform::Pasteboard& pasteboard;
        CapturePrivacy& privacy;
        SnippetManager& snippets;
        const HistoryList& list;
        CaptureSaveQueue& saveQueue;
        // The localized name of the frontmost application, if any.
        std::function<std::optional<QString>()> frontmostAppName;
        std::function<QDateTime()> now;
        std::function<void(const ClipboardItem&, qsizetype characters)> recordClipboard;
        // While a batch pastes, the poll looks again after it rather than now.
        std::function<bool()> isBatchPasting;
    };
    explicit CapturePipeline(Parts parts, QObject* parent = nullptr);

    // Takes the clipboard's current state as seen, then looks again each time the clipboard
    // announces a new state (X11), or every 0.5 s where it announces none.
    void startMonitoring();
    // One look: captures when the change count moved since the last look. While a batch pastes
    // it looks again every 0.5 s until the batch is over.
    void pollTick();
    // Captures every state the clipboard went through since the last look, oldest first: each
    // copy another application made, however quickly they followed each other.
    void captureNewCopies();
    // Marks the clipboard's current state as our own, so the poll passes over it.
    void syncChangeCountToPasteboard();
    qint64 lastSeenChangeCount() const { return changeCount_; }

private:
    // Captures the clipboard's current state.
    void captureClipboard();
    void captureText(const QString& text, const std::optional<QString>& source);
    void captureImage(const std::optional<QByteArray>& pdf, const std::optional<QString>& source);

    Parts parts_;
    DuplicateCheck duplicates_;
    LongTextCapture longText_;
    qint64 changeCount_ = 0;
    // Copies may wait in the clipboard's queue that the poll has not taken yet.
    bool copiesMayWait_ = false;
    QTimer* timer_ = nullptr; // the poll, or the look again after a batch
};
