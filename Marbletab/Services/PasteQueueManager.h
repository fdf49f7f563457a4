#pragma once

#include "Marbletab/Services/AutoPasteService.h"
#include "Marbletab/Services/ClipboardManager.h"
#include "Marbletab/Services/QueueEntry.h"

#include <QList>
#include <QObject>
#include <QSet>

#include <functional>
#include <memory>
#include <optional>

class ClipboardItem;
namespace platform {
class UserDefaults;
}

// The one model of the paste queue: entries, which of them were handled, the options, and the
// last refusal; runs each paste step. Main thread only. Every assignment of a shown field
// emits changed(), also when the value stays the same.
//
// Entries already dealt with are tracked by id, so toggling the order or enqueueing during a
// run never pastes a handled entry again nor passes over one still to come; `cursor` is their
// number.
class PasteQueueManager : public QObject {
    Q_OBJECT
public:
    // What the queue needs from the history, the pasteboard, the clock and the app shell.
    struct Dependencies {
        std::function<std::shared_ptr<ClipboardItem>(const QUuid&)> item;
        std::function<void(const QList<std::shared_ptr<ClipboardItem>>&)> recordUse;
        // Puts a history item on the pasteboard and resyncs the change count; calls back on the
        // main thread once it is written, refused or superseded (see ClipboardManager::write()).
        std::function<void(const std::shared_ptr<ClipboardItem>&, std::function<void(ClipboardManager::WriteResult)>)>
            write;
        // Replaces the pasteboard with plain text and resyncs the change count.
        std::function<void(const QString&)> writeOutgoingText;
        // Runs the block on the main thread after the delay.
        std::function<void(double, std::function<void()>)> schedule;
        // The heads-up panel: show (fit and bring forward), hide (leave keyboard mode, order out).
        std::function<void()> showPanel;
        std::function<void()> hidePanel;

        // The clipboard manager, the mount snapshot and timers. The panel hooks do nothing
        // until the app shell installs its own through setDependencies().
        static Dependencies live();
    };

    static PasteQueueManager& shared();
    PasteQueueManager(Dependencies dependencies, platform::UserDefaults& defaults, QObject* parent = nullptr);

    const Dependencies& dependencies() const { return deps_; }
    void setDependencies(Dependencies dependencies) { deps_ = std::move(dependencies); }

    // Published state.
    const QList<QueueEntry>& entries() const { return entries_; }
    int cursor() const { return cursor_; }
    bool isReversed() const { return isReversed_; }
    bool sendAfterEach() const { return sendAfterEach_; }
    bool isActive() const { return isActive_; }
    std::optional<AutoPasteService::Refusal> lastRefusal() const { return lastRefusal_; }
    bool isEmitting() const { return isEmitting_; }
    // Writing the next entry or pasting it: the next paste waits until neither.
    bool isBusy() const { return isEmitting_ || isWriting_; }
    bool keyboardModeActive() const { return keyboardModeActive_; }
    bool isExpanded() const { return isExpanded_; }

    void setReversed(bool value);
    void setSendAfterEach(bool value);
    void setKeyboardModeActive(bool value);
    void setExpanded(bool value); // stored under "pasteQueueExpanded"

    // Entries in paste order, the ones still to come (next first), and the next one's preview.
    QList<QueueEntry> ordered() const;
    QList<QueueEntry> pending() const;
    std::optional<QString> nextPreview() const;
    bool wasHandled(const QUuid& entryID) const { return handled_.contains(entryID); }

    void enqueue(const QList<std::shared_ptr<ClipboardItem>>& items);
    void splitAndEnqueue(const std::shared_ptr<ClipboardItem>& item, const QString& separator, bool trim);

    using PasteFunction = std::function<AutoPasteService::TargetedPasteOutcome()>;
    using ReturnFunction = std::function<std::optional<AutoPasteService::Refusal>(const AutoPasteService::Target&)>;
    // Pastes the next entry; true exactly when a paste was posted before it returns. An image
    // or a file is first prepared on a worker: the paste then follows once it is written, and
    // meanwhile the queue takes no other step. Empty functions mean the live targeted paste and
    // Return.
    bool emitNext(PasteFunction paste = {}, ReturnFunction pressReturn = {});

    void stop();
    void skipCurrent();
    void remove(const QUuid& entryID);
    void jump(const QUuid& entryID);

    // Delays of a posted paste's follow-up.
    static constexpr double kReturnDelay = 0.15;
    static constexpr double kSettleDelay = 0.12;

Q_SIGNALS:
    void changed();

private:
    void writeToPasteboard(const QueueEntry& entry, std::function<void(ClipboardManager::WriteResult)> done);
    bool pasteWritten(const QueueEntry& entry, ClipboardManager::WriteResult written, const PasteFunction& paste,
                      const ReturnFunction& pressReturn);
    void mutatePending(const std::function<void(QList<QueueEntry>&)>& change);
    void append(QList<QueueEntry> newEntries);
    void markHandled(const QUuid& entryID);
    void setLastRefusal(std::optional<AutoPasteService::Refusal> refusal);
    void setEmitting(bool value);
    void setWriting(bool value);
    void publish() { Q_EMIT changed(); }

    Dependencies deps_;
    platform::UserDefaults& defaults_;
    QList<QueueEntry> entries_;
    QSet<QUuid> handled_;
    int cursor_ = 0;
    bool isReversed_ = false;
    bool sendAfterEach_ = false;
    bool isActive_ = false;
    std::optional<AutoPasteService::Refusal> lastRefusal_;
    bool isEmitting_ = false;
    bool isWriting_ = false;
    bool keyboardModeActive_ = false;
    bool isExpanded_ = false;
    // Changes whenever a queue is stopped or a new one starts, so a follow-up of an earlier
    // run neither presses Return into nor closes the queue that replaced it.
    quint64 generation_ = 0;
};
