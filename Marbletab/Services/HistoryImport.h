#pragma once

#include "Marbletab/Models/ClipboardExport.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class ImportMerge;

// The import of an export file, one at a time: the file is read and decoded on a worker, merged
// into the store in slices on later turns of the event loop (each bounded in time and saved once),
// and the history list is reloaded in the turn after it ends, while a worker frees the decoded
// file. It lives for the process, so a window that shows it may close or be rebuilt meanwhile;
// views only watch it. Main thread only.
class HistoryImport : public QObject {
    Q_OBJECT
public:
    enum class Phase {
        idle,
        reading,        // the file is read and decoded
        importing,      // slices are being written
        waitingToSave,  // the last slice's save failed; it is tried again before anything more
    };

    struct Progress {
        Phase phase = Phase::idle;
        bool cancelling = false;
        // Records of the file looked at, of all its records (items, snippets and groups).
        qsizetype processedRecords = 0;
        qsizetype records = 0;
        // Items of the file looked at, of all its items.
        qsizetype processedItems = 0;
        qsizetype items = 0;
        friend bool operator==(const Progress&, const Progress&) = default;
    };

    struct Outcome {
        enum class Kind { failed, finished, cancelled };
        Kind kind = Kind::finished;
        // Why the file was not read, or why the merge stopped.
        QString error = {};
        qsizetype imported = 0;
        qsizetype skipped = 0;  // already in the history, or repeated in the file
        // Whether everything imported is saved; otherwise it waits in the save path.
        bool saved = true;
        friend bool operator==(const Outcome&, const Outcome&) = default;
    };

    struct Dependencies {
        // Reads and decodes the file, or says why not. Runs on a worker thread.
        std::function<std::pair<std::optional<ClipboardExport>, QString>(const QString& path)> readExport;
        // Runs work on a worker thread: the file's read, and freeing what the merge read.
        std::function<void(std::function<void()> work)> runInBackground;
        std::function<std::unique_ptr<ImportMerge>(ClipboardExport data)> beginMerge;
        std::function<void()> reloadHistory;
        // Time for one slice, its save included.
        std::chrono::milliseconds sliceBudget{25};
        // How soon a failed save is tried again.
        std::chrono::milliseconds saveRetryDelay{500};
        static Dependencies live();
    };

    explicit HistoryImport(Dependencies dependencies, QObject* parent = nullptr);
    ~HistoryImport() override;

    static HistoryImport& shared();

    // Starts importing the file; does nothing while an import runs.
    void start(const QString& path);
    // Stops after the slice that ran last: what came in stays. While the file is still read, the
    // import ends once it is.
    void cancel();

    bool isRunning() const { return progress_.phase != Phase::idle; }
    const Progress& progress() const { return progress_; }
    // The outcome of the last import until a view has told it, so that a view built after the
    // import ended unseen can still tell it.
    std::optional<Outcome> takeOutcome() { return std::exchange(outcome_, std::nullopt); }

Q_SIGNALS:
    void progressChanged();
    // The import ended. A view that tells the outcome takes it (takeOutcome()).
    void finished(const HistoryImport::Outcome& outcome);

private:
    void decoded(std::optional<ClipboardExport> data, const QString& error);
    void runSlice();
    void finish(Outcome::Kind kind, const QString& error = {});
    void setProgress(Phase phase);

    Dependencies d_;
    Progress progress_;
    std::unique_ptr<ImportMerge> merge_;
    std::optional<Outcome> outcome_;
    QTimer nextSlice_;
};
