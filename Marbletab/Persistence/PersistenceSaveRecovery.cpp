/*
 * Saves contexts so that a failed save can be repeated and the extra copies it may have written
 * are cleared up. saveOrThrow does the writing and records failures per context; flush wraps it
 * and decides whether a failure waits for a lock, is reported or stays quiet. By default a report
 * queues an alert, whose retry answer leads back to saveOrThrow. A success clears the record
 * through forget. The maps are keyed by context address, so watch must drop the entries when a
 * context is destroyed. finishInterruptedRecovery uses none of this state and settles journal rows
 * found in the store.
 */
#include "Marbletab/Persistence/PersistenceSaveRecovery.h"

#include "Marbletab/Persistence/PersistenceRecoveryJournal.h"
#include "Marbletab/Persistence/RecoveryJournalEntry.h"
#include "Marbletab/Persistence/StoreAlert.h"
#include "Platform/Logging.h"

#include <QTimer>

#include <exception>
#include <map>
#include <utility>

TOVAN_LOGGING_CATEGORY(lcPersistenceRecovery, "PersistenceRecovery")

using namespace platform;
using PersistenceRetryIdentifiable::RetryType;

namespace {

// A store without the journal type is still retried, but then no tokens are stamped and no copies
// are removed.
bool hasJournal(const ModelContext& context)
{
    return context.container().schema().entity(PersistenceRecoveryJournal::entity().name()) != nullptr;
}

void defaultSave(ModelContext& context)
{
    context.save();
}

// The error is rethrown to learn its type; one that is not a StoreError counts as not full.
bool isDiskFull(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const StoreError& store) {
        return store.isDiskFull();
    } catch (...) {
        return false;
    }
}

} // namespace

PersistenceSaveRecovery::PersistenceSaveRecovery(SaveAction save, ContextAction report)
    : reportFailure(std::move(report))
    , presentAlert(&PersistenceSaveRecovery::presentWarningAlert)
    , write_(save ? std::move(save) : SaveAction(&defaultSave))
    , guard_(std::make_unique<QObject>())
{
    // The default captures this, which holds because the class can be neither copied nor moved.
    if (!reportFailure)
        reportFailure = [this](ModelContext& context) { scheduleAlert(context); };
}

PersistenceSaveRecovery::~PersistenceSaveRecovery() = default;

PersistenceSaveRecovery& PersistenceSaveRecovery::shared()
{
    // Not deleted at exit, so it stays usable while other statics are being destroyed.
    static PersistenceSaveRecovery* instance = new PersistenceSaveRecovery();
    return *instance;
}

// A first save is one plain write. A retry makes up to two: the work with fresh tokens and a
// journal row, then the removal of leftover copies and journal rows. An error anywhere between
// records the context as failing, so that the next call is a retry again.
void PersistenceSaveRecovery::saveOrThrow(ModelContext& context)
{
    // An autosave would write the context past the tokens and the failure record.
    context.setAutosaveEnabled(false);

    // Read before the save, since forget clears it before savedAgain is considered.
    const bool wasFailing = isFailing(context);
    const auto failedEntry = failedInsertions_.find(&context);
    const bool isRetry = failedEntry != failedInsertions_.end();

    // Pending set: the inserts of earlier failed attempts plus the context's unsaved inserts.
    std::vector<FailedInsertion> pending = isRetry ? failedEntry->second : std::vector<FailedInsertion>{};
    // Models are told apart by address. If A and B failed earlier and C is new, pending starts as
    // A, B, and the loop adds only C even when the context still lists all three as inserted.
    std::unordered_set<const PersistentModel*> seen;
    for (const FailedInsertion& entry : pending)
        seen.insert(entry.model.get());
    for (const std::shared_ptr<PersistentModel>& model : context.insertedModels()) {
        const RetryType* type = PersistenceRetryIdentifiable::typeFor(model->entityType());
        if (!type || !seen.insert(model.get()).second)
            continue;
        // The id is copied because the model may be deleted before the retry, while its saved
        // copies must still be found by id.
        pending.push_back({model, type->id(*model), type});
    }
    auto isLive = [&context](const FailedInsertion& entry) {
        return entry.model->modelContext() == &context && !entry.model->isDeleted();
    };

    try {
        std::optional<QUuid> journalEpisode;
        if (isRetry && hasJournal(context)) {
            // A new entry has a null id and revision 0, so the first retry creates the id and
            // writes revision 1. If that fails, the next one keeps the id and writes revision 2.
            Episode& episode = episodes_[&context];
            if (episode.id.isNull())
                episode.id = QUuid::createUuid();
            ++episode.revision;
            journalEpisode = episode.id;
            QList<RecoveryJournalEntry> entries;
            for (const FailedInsertion& entry : pending) {
                std::optional<QUuid> token;
                // A model deleted meanwhile, or no longer in this context, is journalled without a
                // token: none of the episode's copies under its id should survive on its account.
                if (isLive(entry)) {
                    token = QUuid::createUuid();
                    entry.type->setRecoveryToken(*entry.model, token);
                    episode.issuedTokens.insert(*token);
                }
                entries.push_back({entry.type->name(), entry.id, token});
            }
            // Inserted into the same context so that it is written together with the tokens it
            // lists; in a separate save, a crash could leave stamped rows that no journal
            // explains.
            context.insert(std::make_shared<PersistenceRecoveryJournal>(episode.id, episode.revision,
                                                                        RecoveryJournalEntry::encode(entries)));
        }

        // A failing context is written even without changes, because only a write that goes
        // through may clear its failure.
        if (context.hasChanges() || isFailing(context))
            write_(context);

        if (isRetry) {
            std::map<const RetryType*, PersistenceRetryIdentifiable::KeepMap> keep;
            for (const FailedInsertion& entry : pending) {
                // Indexing creates the id's entry even for a model that is no longer live. Its
                // empty set then keeps nothing, and the rows the episode stamped under that id are
                // removed.
                auto& ids = keep[entry.type][entry.id];
                if (isLive(entry))
                    ids.insert(entry.model->persistentModelID());
            }
            const auto episode = episodes_.find(&context);
            const QSet<QUuid> issued = episode != episodes_.end() ? episode->second.issuedTokens : QSet<QUuid>{};
            for (const auto& [type, map] : keep)
                type->removeRetryCopies(context, map, issued);
            if (journalEpisode) {
                // Matched by episode and not by revision, so rows from earlier failed attempts go
                // as well.
                for (const auto& row : context.fetch<PersistenceRecoveryJournal>()) {
                    if (row->episode() == *journalEpisode)
                        context.remove(row);
                }
            }
            // If this write fails, the work is already stored but the context still counts as
            // failing; the next retry stamps new tokens and attempts the removal again.
            if (context.hasChanges())
                write_(context);
        }
    } catch (...) {
        // pending now includes this attempt's new inserts, so the next retry covers them too.
        failedInsertions_[&context] = std::move(pending);
        failures_[&context] = &context;
        watch(context);
        qCWarning(lcPersistenceRecovery) << "Could not save pending changes; retaining context for retry";
        if (diskWasFull && isDiskFull(std::current_exception()))
            diskWasFull(context);
        throw;
    }
    // Cleared first, so that savedAgain finds the context no longer failing.
    forget(&context);
    if (wasFailing && savedAgain)
        savedAgain(context);
}

bool PersistenceSaveRecovery::flush(ModelContext& context)
{
    // Taken before the save changes the state. A context that waits for a lock is failing but has
    // not been reported, so it must not count as reported when the wait runs out.
    const bool wasReported = isFailing(context) && !isWaitingForLock(context);
    try {
        saveOrThrow(context);
        return true;
    } catch (const StoreError& error) {
        if (error.isBusy() && retryWhileLocked(context, error.isHeldByOwnWriter()))
            return false;
    } catch (...) {
    }
    // The wait ends before the report, so isWaitingForLock is already false when reportFailure
    // runs.
    waitingForLock_.erase(&context);
    if (!wasReported && reportFailure)
        reportFailure(context);
    return false;
}

// Returns true while another try is queued, and false once the lock has been held too long and
// flush should report it.
bool PersistenceSaveRecovery::retryWhileLocked(ModelContext& context, bool heldByOwnWriter)
{
    // An existing entry is left as it is, so the clock runs from the first busy save and not from
    // the latest try.
    const auto [waiting, first] = waitingForLock_.try_emplace(&context);
    if (first)
        waiting->second.since.start();
    // Logged only when the wait starts or the holder changes; otherwise a 30-second wait with a
    // try every 500 ms would log about 60 times.
    if (first || waiting->second.heldByOwnWriter != heldByOwnWriter) {
        waiting->second.heldByOwnWriter = heldByOwnWriter;
        if (heldByOwnWriter)
            qCInfo(lcPersistenceRecovery) << "The store is busy with Tovan's own writer; saving again shortly";
        else
            qCInfo(lcPersistenceRecovery) << "The store is locked by another program; saving again shortly";
    }
    if (waiting->second.since.hasExpired(lockedReportAfterMs))
        return false;
    watch(context);
    // One timer per context is enough: further saves that meet the lock rely on the one already
    // queued.
    if (!lockedRetryScheduled_.insert(&context).second)
        return true;
    QTimer::singleShot(heldByOwnWriter ? ownWriterRetryMs : lockedRetryMs, guard_.get(), [this, target = &context] {
        // Removed before the flush, so that the flush can queue the next try if the lock is still
        // held.
        lockedRetryScheduled_.erase(target);
        // Saved meanwhile by another save, or gone.
        if (waitingForLock_.count(target) != 0 && failures_.count(target) != 0)
            flush(*target);
    });
    return true;
}

void PersistenceSaveRecovery::watch(ModelContext& context)
{
    // A context that goes away while failing must not leave a dangling key behind.
    if (!watched_.insert(&context).second)
        return;
    // By the time destroyed is emitted only the QObject part remains, so key serves for lookups
    // and is not dereferenced. Leaving watched_ lets a later context at the same address be
    // watched anew.
    QObject::connect(&context, &QObject::destroyed, guard_.get(), [this, key = &context] {
        watched_.erase(key);
        forget(key);
        scheduled_.erase(key);
    });
}

// Leaves scheduled_ and watched_ alone: a queued runAlert clears the first itself, and the
// connection behind the second still stands.
void PersistenceSaveRecovery::forget(const ModelContext* context)
{
    episodes_.erase(context);
    failedInsertions_.erase(context);
    failures_.erase(context);
    waitingForLock_.erase(context);
    // Saved (or gone): an alert still asking about it has nothing left to ask.
    if (context == alertContext_ && closeAlert_)
        std::exchange(closeAlert_, nullptr)();
}

size_t PersistenceSaveRecovery::pendingInsertionCount(const ModelContext& context) const
{
    const auto entry = failedInsertions_.find(&context);
    return entry == failedInsertions_.end() ? 0 : entry->second.size();
}

std::optional<std::pair<QUuid, qint64>> PersistenceSaveRecovery::episode(const ModelContext& context) const
{
    const auto entry = episodes_.find(&context);
    if (entry == episodes_.end())
        return std::nullopt;
    return std::make_pair(entry->second.id, entry->second.revision);
}

void PersistenceSaveRecovery::scheduleAlert(ModelContext& context)
{
    // The entry stays until runAlert ends or the context is destroyed, so failures during the
    // alert queue no second one.
    if (!scheduled_.insert(&context).second)
        return;
    watch(context);
    // The zero timer shows the alert from the event loop, after the failed save has returned to
    // its caller.
    QTimer::singleShot(0, guard_.get(), [this, target = &context] { runAlert(target); });
}

void PersistenceSaveRecovery::runAlert(ModelContext* context)
{
    if (!scheduled_.count(context))
        return;  // the context went away meanwhile
    // Without an alert the context keeps its failure record, and its next save is still a retry.
    if (!isFailing(*context) || presenting_) {
        scheduled_.erase(context);
        return;
    }
    presenting_ = true;
    alertContext_ = context;
    while (isFailing(*context)) {
        const bool retry = presentAlert(closeAlert_);
        closeAlert_ = nullptr;
        // The context may have been saved while the alert was up; the second check then ends the
        // loop whatever the answer was.
        if (!retry || !isFailing(*context))
            break;
        try {
            // Not flush, whose report or lock wait would compete with this loop.
            saveOrThrow(*context);
            break;
        } catch (...) {
            // Logged and recorded by the save path; the loop shows the alert again.
        }
    }
    alertContext_ = nullptr;
    presenting_ = false;
    scheduled_.erase(context);
}

bool PersistenceSaveRecovery::presentWarningAlert(std::function<void()>& close)
{
    return runStoreAlert(
        QMessageBox::Warning, QStringLiteral("Tovan couldn’t save your changes"),
        QStringLiteral("Your changes are still in memory, but aren’t saved to disk. Free up disk space or restore "
                       "access to your storage, then retry. Keep Tovan open to retain this work. Tovan also retries "
                       "when you make changes or quit."),
        QStringLiteral("Retry"), QStringLiteral("Keep Working"), false, &close);
}

// Removals are only staged until the save at the end, so an exception on the way leaves the stored
// rows and the journal as they were. openStore runs this on each candidate.
void PersistenceSaveRecovery::finishInterruptedRecovery(ModelContext& context, const std::vector<RetryType>& types,
                                                        const SaveAction& save)
{
    context.setAutosaveEnabled(false);
    const std::vector<std::shared_ptr<PersistenceRecoveryJournal>> rows = context.fetch<PersistenceRecoveryJournal>();
    if (rows.empty())
        return;

    QHash<QString, const RetryType*> lookup;
    for (const RetryType& type : types)
        lookup.insert(type.name(), &type);

    // Episodes in the order their first row was fetched; rows keep fetch order.
    std::vector<QUuid> order;
    QHash<QUuid, std::vector<std::shared_ptr<PersistenceRecoveryJournal>>> episodes;
    for (const auto& row : rows) {
        auto& group = episodes[row->episode()];
        if (group.empty())
            order.push_back(row->episode());
        group.push_back(row);
    }

    for (const QUuid& episodeID : order) {
        const auto& group = episodes[episodeID];
        // The highest revision wins, whatever the fetch order: revisions 1, 3, 2 give the row with
        // 3.
        std::shared_ptr<PersistenceRecoveryJournal> latest = group.front();
        for (const auto& row : group) {
            if (row->revision() > latest->revision())
                latest = row;
        }
        // The latest row decides which copies survive, so unlike an older one it must be readable.
        const QList<RecoveryJournalEntry> entries = RecoveryJournalEntry::decode(latest->entries()).valueOrThrow();

        // Tokens the episode stamped in any attempt: only rows carrying one of them are its own
        // copies. An older row that cannot be read adds none, so its rows are kept.
        QSet<QUuid> issued;
        for (const auto& row : group) {
            const auto decoded = row == latest ? DecodeResult<QList<RecoveryJournalEntry>>(entries)
                                               : RecoveryJournalEntry::decode(row->entries());
            if (!decoded.ok())
                continue;
            for (const RecoveryJournalEntry& entry : decoded.value()) {
                if (entry.token)
                    issued.insert(*entry.token);
            }
        }

        // type name → id → tokens, resolved before anything is staged.
        std::map<QString, std::pair<const RetryType*, std::map<QUuid, QSet<QUuid>>>> byType;
        for (const RecoveryJournalEntry& entry : entries) {
            const RetryType* type = lookup.value(entry.type, nullptr);
            if (!type)
                throw RecoveryJournalError::unknownModel(entry.type);
            auto& slot = byType[entry.type];
            slot.first = type;
            // Created even for an entry without a token; the empty set means that no copy is
            // expected to survive. Entries that share an id pool their tokens, and each token must
            // then match one saved row.
            QSet<QUuid>& tokens = slot.second[entry.id];
            if (entry.token)
                tokens.insert(*entry.token);
        }
        // Say attempt 1 stamped T1 and attempt 2 stamped T2 on the same model. issued holds both,
        // but tokens only T2: the row with T2 stays, one with T1 is deleted, and one without a
        // token is left alone.
        for (const auto& [name, slot] : byType) {
            for (const auto& [id, tokens] : slot.second)
                slot.first->reconcileDurable(context, id, tokens, issued);
        }
        for (const auto& row : group)
            context.remove(row);
    }

    // Copies and journal rows go in one save; were the journal removed first, a crash could leave
    // copies with no record of them.
    if (context.hasChanges()) {
        if (save)
            save(context);
        else
            context.save();
    }
}
