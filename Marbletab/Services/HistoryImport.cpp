#include "Marbletab/Services/HistoryImport.h"

#include "Marbletab/Persistence/ExportImportManager.h"
#include "Marbletab/Persistence/ImportMerge.h"
#include "Marbletab/Persistence/PersistenceSaveRecovery.h"
#include "Marbletab/Services/ClipboardManager.h"
#include "Marbletab/Utilities/FileWorkers.h"
#include "Platform/Logging.h"

#include <QCoreApplication>
#include <QPointer>

TOVAN_LOGGING_CATEGORY(lcHistoryImport, "HistoryImport")

HistoryImport::Dependencies HistoryImport::Dependencies::live()
{
    // Made here, on the main thread, before a worker uses it.
    ExportImportManager& manager = ExportImportManager::shared();
    Dependencies d;
    d.readExport = [&manager](const QString& path) {
        auto result = manager.importClipboardHistory(path);
        return std::make_pair(std::move(result.value), result.error);
    };
    d.runInBackground = [](std::function<void()> work) { FileWorkers::shared().start(std::move(work)); };
    d.beginMerge = [&manager](ClipboardExport data) { return manager.beginMerge(std::move(data)); };
    // A long history comes back a slice per turn of the event loop, so the app stays responsive.
    d.reloadHistory = [] { ClipboardManager::shared().loader().loadInSlices(); };
    d.saveRetryDelay = std::chrono::milliseconds(PersistenceSaveRecovery::lockedRetryMs);
    return d;
}

HistoryImport::HistoryImport(Dependencies dependencies, QObject* parent)
    : QObject(parent)
    , d_(std::move(dependencies))
{
    nextSlice_.setSingleShot(true);
    connect(&nextSlice_, &QTimer::timeout, this, &HistoryImport::runSlice);
}

HistoryImport::~HistoryImport() = default;

HistoryImport& HistoryImport::shared()
{
    static HistoryImport* instance = new HistoryImport(Dependencies::live());
    return *instance;
}

void HistoryImport::start(const QString& path)
{
    if (isRunning())
        return;
    outcome_.reset();
    progress_ = Progress{.phase = Phase::reading};
    Q_EMIT progressChanged();
    qCInfo(lcHistoryImport) << "Import started";
    // The worker holds only copies; the answer is dropped when this object is gone.
    QPointer<HistoryImport> self(this);
    d_.runInBackground([self, read = d_.readExport, path] {
        auto [data, error] = read(path);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, data = std::move(data), error = std::move(error)]() mutable {
                if (self)
                    self->decoded(std::move(data), error);
            },
            Qt::QueuedConnection);
    });
}

void HistoryImport::cancel()
{
    switch (progress_.phase) {
    case Phase::idle:
        return;
    case Phase::reading:
        progress_.cancelling = true;
        Q_EMIT progressChanged();
        return;
    case Phase::importing:
    case Phase::waitingToSave:
        // Between two slices: the last one is written (or waits in the save path).
        nextSlice_.stop();
        finish(Outcome::Kind::cancelled);
        return;
    }
}

void HistoryImport::decoded(std::optional<ClipboardExport> data, const QString& error)
{
    if (!data) {
        finish(Outcome::Kind::failed, error);
        return;
    }
    if (progress_.cancelling) {
        finish(Outcome::Kind::cancelled);
        return;
    }
    merge_ = d_.beginMerge(std::move(*data));
    // Started before anyone hears of the progress: a listener may cancel, which stops it.
    nextSlice_.start(0);
    setProgress(Phase::importing);
}

void HistoryImport::runSlice()
{
    merge_->runSlice(d_.sliceBudget);
    if (merge_->isFinished()) {
        if (merge_->failure())
            finish(Outcome::Kind::failed, QStringLiteral("The history could not be read: ") + *merge_->failure());
        else
            finish(Outcome::Kind::finished);
        return;
    }
    // A failed save holds the import back until it succeeds: the save path keeps the slice, and
    // nothing more piles up behind it.
    const bool saved = merge_->isSaved();
    const auto retry = merge_->waitsForOwnWriter() ? std::chrono::milliseconds(PersistenceSaveRecovery::ownWriterRetryMs)
                                                  : d_.saveRetryDelay;
    nextSlice_.start(saved ? std::chrono::milliseconds(0) : retry);
    setProgress(saved ? Phase::importing : Phase::waitingToSave);
}

void HistoryImport::setProgress(Phase phase)
{
    progress_.phase = phase;
    progress_.records = merge_->recordCount();
    progress_.processedRecords = merge_->processedCount();
    progress_.items = merge_->itemCount();
    progress_.processedItems = std::min(merge_->processedCount(), merge_->itemCount());
    Q_EMIT progressChanged();
}

void HistoryImport::finish(Outcome::Kind kind, const QString& error)
{
    Outcome outcome{.kind = kind, .error = error};
    if (merge_) {
        outcome.imported = merge_->importedItems();
        outcome.skipped = merge_->skippedItems();
        outcome.saved = merge_->isSaved();
        // Freeing a long file's records would hold this turn for tens of milliseconds.
        d_.runInBackground([records = merge_->releaseRecords()]() mutable { records.reset(); });
        merge_.reset();
        // In a turn of its own: reading the order of a long history and its first rows takes
        // tens of milliseconds, which would add to this turn's last slice and save. A timer, as
        // a queued call may run in the same pass of the event loop, before input is looked at.
        QTimer::singleShot(1, this, [this] { d_.reloadHistory(); });
    }
    qCInfo(lcHistoryImport, "Import ended (%s): %lld imported, %lld skipped, %s",
           kind == Outcome::Kind::finished ? "finished" : kind == Outcome::Kind::cancelled ? "cancelled" : "failed",
           static_cast<long long>(outcome.imported), static_cast<long long>(outcome.skipped),
           outcome.saved ? "saved" : "waiting to be saved");
    outcome_ = outcome;
    progress_ = Progress{};
    Q_EMIT progressChanged();
    Q_EMIT finished(outcome);
}
