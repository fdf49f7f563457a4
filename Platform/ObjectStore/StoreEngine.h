#pragma once

#include "Platform/ObjectStore/ModelContainer.h"
#include "Platform/ObjectStore/PersistentModel.h"
#include "Platform/ObjectStore/Predicate.h"
#include "Platform/ObjectStore/RowSet.h"

#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

struct sqlite3;

namespace platform {

struct FetchRequest;
class FoldedTextScanner;
class SubstringIndex;

// The SQLite side of a container: connection, table layout, statements, reads and the save
// transaction. Internal to the object store; contexts keep identity and pending changes.
class StoreEngine : public std::enable_shared_from_this<StoreEngine> {
public:
    StoreEngine(const Schema& schema, const QString& path, const ModelContainerOptions& options);
    ~StoreEngine();
    StoreEngine(const StoreEngine&) = delete;
    StoreEngine& operator=(const StoreEngine&) = delete;

    quint64 storeID() const { return storeID_; }

    // Saved rows matching `request` (its pending-change flag is ignored), in order. `visit` gets
    // each row id and a loader that builds the row's data (only called for rows not held yet);
    // the loader sets `unloaded` to the external fields that have bytes in the side table.
    using RowLoader = std::function<BackingData(quint64& unloaded)>;
    void selectRows(const EntityType& entity, const FetchRequest& request, bool applyWindow,
                    const std::function<void(qint64 rowID, const RowLoader& load)>& visit);
    // Row ids of the saved rows matching `request`; in its order (and window) when `ordered`.
    std::vector<qint64> selectRowIDs(const EntityType& entity, const FetchRequest& request, bool ordered = false);
    // The saved rows with these ids, visited in row id order; ids without a row are skipped.
    void selectRowsByID(const EntityType& entity, const std::vector<qint64>& rowIDs,
                        const std::function<void(qint64 rowID, const RowLoader& load)>& visit);
    qint64 countRows(const EntityType& entity, const FetchRequest& request);
    // The same count on a read-only connection and a thread of its own: `done` runs on that
    // thread with the number of saved rows matching `request` (sort and window ignored), or
    // nothing when the read failed. Unsaved changes are not seen.
    void countRowsInBackground(const EntityType& entity, FetchRequest request,
                               std::function<void(std::optional<qint64>)> done);
    // The saved rows among `rowIDs` whose long texts in the on-demand fields `fields` (those kept
    // in the side table) contain `needle`, compared as SubstringIndex compares. On the reader's
    // thread and connection, a text read a piece at a time, so memory stays small whatever its
    // size; `cancelled` is looked at between pieces. `done` runs on that thread with the rows,
    // or nullopt when cancelled or the read failed.
    void findInTextsInBackground(const EntityType& entity, std::vector<int> fields, std::vector<qint64> rowIDs,
                                 QString needle, std::shared_ptr<const std::atomic<bool>> cancelled,
                                 std::function<void(std::optional<RowSet>)> done);
    // The beginning of the long text of an on-demand field of a saved row: its first `maxBytes`
    // bytes of UTF-8, less a character they would cut in two. On the reader's thread and
    // connection, reading no more of the text than that; `done` runs on that thread with it, or
    // nullopt when the row or its text is gone or the read failed.
    void readTextHeadInBackground(const EntityType& entity, qint64 rowID, int field, qint64 maxBytes,
                                  std::function<void(std::optional<QString>)> done);

    // One transaction: deletions, changed fields, then inserts. Returns the new row ids of
    // `inserted` in order. On failure nothing is written and StoreError is thrown.
    std::vector<qint64> write(const std::vector<PersistentModel*>& deleted, const std::vector<PersistentModel*>& changed,
                              const std::vector<PersistentModel*>& inserted);

    // Writes `bytes` for external field `field` of `entity` ahead of the save that will hold
    // them, on a connection and thread of their own, under a row id it reserves; then calls
    // `done` on that thread (also when writing failed: the save then writes them itself). A save
    // that inserts a model holding these very bytes (the same QByteArray data) in that field
    // gives it the reserved row id and writes no bytes again. Bytes no save takes are removed by
    // a later save once nothing else holds them, and by the next engine on the store that writes
    // ahead, before it first does (an engine that never writes ahead leaves them alone).
    void prewriteExternal(const EntityType& entity, int field, const QByteArray& bytes, std::function<void()> done);
    // The same for a long text of an on-demand text field: its side row is written ahead, and the
    // save of the model holding this very string writes only the model's row.
    void prewriteLongText(const EntityType& entity, int field, const QString& text, std::function<void()> done);

    // Reads one external byte field of a saved row (absent when the row or its bytes are gone).
    std::optional<QByteArray> loadExternal(const EntityType& entity, qint64 rowID, int field);
    // Reads the whole text of an on-demand field of a saved row, through a small cache.
    std::optional<QString> loadText(const EntityType& entity, qint64 rowID, int field);
    // What a row keeps of a long on-demand text: its first onDemandTextHead UTF-16 units, not
    // splitting a surrogate pair.
    static QString textHead(const QString& text);

    // Models of saved rows that belong to no context, for reading (rows without a row are left
    // out); their on-demand texts and external bytes are read from this engine.
    std::vector<std::pair<qint64, std::shared_ptr<PersistentModel>>> detachedRows(const EntityType& entity,
                                                                                  const std::vector<qint64>& rowIDs);

    // A model of no context holding `model`'s current values of `fields` (the others take their
    // defaults), shared, not copied: for reading them on another thread while `model` changes.
    std::shared_ptr<PersistentModel> detachedCopy(const PersistentModel& model, quint64 fields);
    // Runs `task` on the reader's thread with its read-only connection, after the reads queued
    // before it. The engine waits for it before it goes.
    void runOnReader(std::function<void(sqlite3* db)> task);
    // On the reader's thread: whether the long texts of saved row `row` in the on-demand fields
    // `fields` (those kept in the side table) hold the needle of `scanner`, read a piece at a time;
    // nullopt once `cancelled` is set, which is looked at between pieces. Throws StoreError.
    std::optional<bool> scanLongTexts(sqlite3* db, const EntityType& entity, const std::vector<int>& fields, qint64 row,
                                      FoldedTextScanner& scanner, const std::atomic<bool>& cancelled);
    // Runs `task` on the writer's thread and connection, after the writes queued before it; then
    // has the log flushed and copied into the store file, as a write ahead does. The task's
    // StoreErrors are its own to handle; the engine waits for it before it goes.
    void runOnWriter(std::function<void(sqlite3* db)> task);

    // Substring indexes, kept up to date by write().
    SubstringIndex& addSubstringIndex(std::unique_ptr<SubstringIndex> index);
    SubstringIndex* substringIndex(const EntityType& entity) const;
    sqlite3* connection() const;
    // A new read-only connection to the store, for reading on another thread (one at a time): it
    // sees what saves committed and never waits for a save in progress. The caller closes it.
    sqlite3* openReadConnection() const;

    // Has the log copied into the store file and waits at most `timeoutMs` until every commit is
    // there on disk and every write ahead is done; true when they are. For the way out.
    bool waitForWrites(int timeoutMs);

    int failNextWrites = 0;
    quint64 externalReads = 0;
    void setMaxPageCount(qint64 pages);
    qint64 pageCount();
    // How long the main connection waits for another connection's lock.
    void setBusyTimeout(int milliseconds);

private:
    void prewrite(const EntityType& entity, int field, std::variant<QByteArray, QString> value, std::function<void()> done);

    struct Private;
    std::unique_ptr<Private> d;
    quint64 storeID_;
};

} // namespace platform
