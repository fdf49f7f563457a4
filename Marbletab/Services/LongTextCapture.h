#pragma once

#include "Marbletab/Models/ClipboardItem.h"
#include "Marbletab/Services/CopiedRichForms.h"

#include <QDateTime>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>

class CapturePrivacy;
class CaptureSaveQueue;
class DuplicateCheck;
class HistoryList;
class SnippetManager;

// Capture of a text from CaptureSaveQueue::longTextLength on. Everything capture does with a text
// grows with it (the privacy filters, the rules, the content type, the duplicate digest, the
// character count, the save); for a text of many megabytes that would hold the main thread for
// seconds, so it runs on a worker while the main thread only keeps the order: no other copy is
// taken until the long one is in. Main thread only.
class LongTextCapture : public QObject {
    Q_OBJECT

public:
    struct Parts {
        CapturePrivacy& privacy;
        SnippetManager& snippets;
        const HistoryList& list;
        const DuplicateCheck& duplicates;
        CaptureSaveQueue& saveQueue;
        // Counts a captured text item of `characters` user-perceived characters.
        std::function<void(const ClipboardItem&, qsizetype characters)> recordClipboard;
    };
    explicit LongTextCapture(Parts parts, QObject* parent = nullptr);

    // Examines `text`, copied at `capturedAt` with `rich`, on a worker; finished() once it is in
    // or turned away.
    void start(const QString& text, const CopiedRichForms& rich, const std::optional<QString>& source,
               const QDateTime& capturedAt);
    bool isInHand() const { return inHand_; }

Q_SIGNALS:
    // The copies made meanwhile wait in the clipboard's queue, or are its current state.
    void finished();

private:
    struct Verdict;
    void finish(const Verdict& verdict, const CopiedRichForms& rich, const std::optional<QString>& source,
                const QDateTime& capturedAt);

    Parts parts_;
    bool inHand_ = false;
    // Expires with this object: a worker finishing checks it first.
    std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);
};
