#pragma once

#include "Marbletab/Persistence/PersistenceRetryIdentifiable.h"
#include "Platform/ObjectStore/ObjectStore.h"

#include <QElapsedTimer>
#include <QObject>
#include <QSet>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// The one way the app writes a context. A failed save keeps its work in memory and the next save
// of that context is a retry: it stamps fresh recovery tokens on the retried inserts and writes a
// journal row in the same transaction, then removes leftover copies the episode wrote and deletes
// the journal rows. A crash between the two leaves the journal for the start-up pass
// (finishInterruptedRecovery). Main thread only.
class PersistenceSaveRecovery final {
public:
    using SaveAction = std::function<void(platform::ModelContext&)>;
    using ContextAction = std::function<void(platform::ModelContext&)>;
    // Shows the save-failure alert; true for "Retry", false for "Keep Working". While the alert is
    // up, `close` holds what closes it: the save path calls it once the context's changes were
    // saved some other way, and the answer is then ignored.
    using AlertPresenter = std::function<bool(std::function<void()>& close)>;

    // `save` defaults to the context's own save; `reportFailure` defaults to scheduling the
    // save-failure alert of this instance.
    explicit PersistenceSaveRecovery(SaveAction save = {}, ContextAction reportFailure = {});
    ~PersistenceSaveRecovery();
    PersistenceSaveRecovery(const PersistenceSaveRecovery&) = delete;
    PersistenceSaveRecovery& operator=(const PersistenceSaveRecovery&) = delete;

    static PersistenceSaveRecovery& shared();

    // Writes the context (a retry when its last save failed). Rethrows the failing step's error
    // after recording the failure; never reports or shows anything.
    void saveOrThrow(platform::ModelContext& context);

    // The usual way in: saves the context and reports a failure once, when the context starts
    // failing. A save that finds the store locked (by another program, or a moment by the store's
    // own writer) is no failure to report: its work waits in memory and the save is tried again
    // every lockedRetryMs until the lock is let go; only a lock held longer than
    // lockedReportAfterMs is reported (a lock of the own writer is tried again after ownWriterRetryMs). False when not saved.
    bool flush(platform::ModelContext& context);
    static constexpr int lockedRetryMs = 500;
    // The store's own writer lets go of its lock within tens of milliseconds (cutting its log back
    // after copying it into the store file): a save it kept out is tried again sooner.
    static constexpr int ownWriterRetryMs = 50;
    static constexpr qint64 lockedReportAfterMs = 30'000;
    // Whether the context's last save found the store locked and a later try is coming.
    bool isWaitingForLock(const platform::ModelContext& context) const { return waitingForLock_.count(&context) != 0; }
    // Whether that lock was the store's own writer's, when last tried.
    bool isWaitingForOwnWriter(const platform::ModelContext& context) const
    {
        const auto waiting = waitingForLock_.find(&context);
        return waiting != waitingForLock_.end() && waiting->second.heldByOwnWriter;
    }

    // What callers invoke once when a context starts failing. Replaceable.
    ContextAction reportFailure;
    // Told of every save that fails because the disk is full, and of the first save that succeeds
    // after a failed one. Empty unless filled.
    ContextAction diskWasFull;
    ContextAction savedAgain;
    // The alert shown by scheduleAlert. Replaceable (tests answer it); the default is a QMessageBox.
    AlertPresenter presentAlert;

    // Whether the last save of `context` failed.
    bool isFailing(const platform::ModelContext& context) const { return failures_.count(&context) != 0; }
    size_t failingContextCount() const { return failures_.size(); }

    // True while a save-failure alert is on screen. Callers running their own save-failure alert
    // loop set it around that loop, so that two such alerts never stack.
    bool isPresenting() const { return presenting_; }
    void setPresenting(bool presenting) { presenting_ = presenting; }

    // Queues the save-failure alert for `context` (at most one per context, one on screen).
    void scheduleAlert(platform::ModelContext& context);

    // The start-up pass over journal rows left by an interrupted retry: for each episode's latest
    // row, keeps the saved rows carrying its tokens, deletes the episode's other copies of those
    // ids and the episode's journal rows, then saves once. Throws (and saves nothing) on a fetch,
    // decoding or save error, on RecoveryJournalError::unknownModel for a type not in `types`, and
    // on RecoveryJournalError::ambiguousSurvivor.
    static void finishInterruptedRecovery(platform::ModelContext& context,
                                          const std::vector<PersistenceRetryIdentifiable::RetryType>& types,
                                          const SaveAction& save = {});

    // Introspection for tests.
    size_t pendingInsertionCount(const platform::ModelContext& context) const;
    std::optional<std::pair<QUuid, qint64>> episode(const platform::ModelContext& context) const;
    bool isScheduled(const platform::ModelContext& context) const { return scheduled_.count(&context) != 0; }

    // The live save-failure alert.
    static bool presentWarningAlert(std::function<void()>& close);

private:
    struct FailedInsertion {
        std::shared_ptr<platform::PersistentModel> model;
        QUuid id;
        const PersistenceRetryIdentifiable::RetryType* type;
    };
    struct Episode {
        QUuid id;
        qint64 revision = 0;
        QSet<QUuid> issuedTokens;  // every token stamped in any attempt of the episode
    };

    void forget(const platform::ModelContext* context);
    bool retryWhileLocked(platform::ModelContext& context, bool heldByOwnWriter);
    void watch(platform::ModelContext& context);
    void runAlert(platform::ModelContext* context);

    SaveAction write_;
    std::unordered_map<const platform::ModelContext*, platform::ModelContext*> failures_;
    std::unordered_map<const platform::ModelContext*, std::vector<FailedInsertion>> failedInsertions_;
    std::unordered_map<const platform::ModelContext*, Episode> episodes_;
    std::unordered_set<const platform::ModelContext*> scheduled_;
    std::unordered_set<const platform::ModelContext*> watched_;
    // Contexts whose saves find the store locked, since when, and whether by the store's own
    // writer when last told.
    struct WaitingForLock {
        QElapsedTimer since;
        bool heldByOwnWriter = false;
    };
    std::unordered_map<const platform::ModelContext*, WaitingForLock> waitingForLock_;
    std::unordered_set<const platform::ModelContext*> lockedRetryScheduled_;
    bool presenting_ = false;
    // The context whose alert is on screen, and what closes that alert.
    const platform::ModelContext* alertContext_ = nullptr;
    std::function<void()> closeAlert_;
    std::unique_ptr<QObject> guard_;  // queued alerts die with the instance
};
