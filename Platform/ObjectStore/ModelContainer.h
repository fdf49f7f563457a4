#pragma once

#include "Platform/ObjectStore/Field.h"
#include "Platform/ObjectStore/Schema.h"
#include "Platform/ObjectStore/SubstringIndex.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace platform {

class ModelContext;
class StoreEngine;


struct ModelContainerOptions {
    // Test hook: the next N saves fail (inside their transaction, which is rolled back) with
    // StoreError::Kind::injected. Can be changed later with setFailNextWrites().
    int failNextWrites = 0;
    // Test hook: PRAGMA max_page_count, so that writes beyond it fail like a full disk.
    std::optional<qint64> maxPageCount = std::nullopt;
    // Test hook: runs on the store's writer thread before each flush of the committed log.
    std::function<void()> beforeLogSync = nullptr;
};

// One open store file. A save commits on the calling thread without waiting for the disk: what
// it wrote is in the store's log at once, seen by every reader and kept if the process dies. The
// store's writer thread then flushes the log to disk, and copies it into the store file once it
// has grown, so no save waits for a disk flush (which takes tens or hundreds of milliseconds on a
// busy disk).
// Opening creates the file (mode 0600) and the tables of the schema, and adds columns and tables
// that a newer schema brings. It refuses, leaving the file exactly as it was (no log or
// shared-memory file beside it either): a file that is no store of this engine
// (StoreError::Kind::notAStore), a damaged store (corrupt), and a store whose schema version is
// higher than this schema's (newerVersion), which a newer program wrote. The folder must exist.
class ModelContainer {
public:
    ModelContainer(Schema schema, const QString& path, ModelContainerOptions options = {});
    ~ModelContainer();
    ModelContainer(const ModelContainer&) = delete;
    ModelContainer& operator=(const ModelContainer&) = delete;

    const Schema& schema() const { return schema_; }
    const QString& path() const { return path_; }
    // The context of the main thread; autosave starts on.
    ModelContext& mainContext();

    // Test hooks (see ModelContainerOptions).
    void setFailNextWrites(int count);
    int failNextWrites() const;
    void setMaxPageCount(qint64 pages);
    qint64 pageCount() const;
    // How long a read or write of the main context waits for another connection's lock (another
    // process, or our own writer thread) before it fails with a busy StoreError. A few
    // milliseconds once the store is open: the main thread never waits on another process; a
    // failed save keeps its work for a later try. Quitting, which can afford to wait, lengthens it.
    static constexpr int defaultBusyTimeoutMs = 10;
    void setBusyTimeout(int milliseconds);
    // Waits at most `timeoutMs` until the writer thread has every save on disk, copied into the
    // store file (and every write ahead done); true when it has. For the way out: saves never
    // wait for it.
    bool waitForWrites(int timeoutMs);
    // How many external byte values were read from the side tables since opening.
    quint64 externalReadCount() const;

    // Large bytes for an external byte field, written ahead of the save of the new model that
    // will hold them, off the calling thread: that save then writes no bytes, so it costs the
    // saving thread next to nothing. `done` runs on the writer's thread once they are written (or
    // writing failed, and the save will write them itself). See StoreEngine::prewriteExternal.
    template <class M, class V>
    void prewriteExternal(const Field<M, V>& field, const QByteArray& bytes, std::function<void()> done)
    {
        prewriteExternal(M::entity(), field.index, bytes, std::move(done));
    }
    void prewriteExternal(const EntityType& entity, int field, const QByteArray& bytes, std::function<void()> done);
    // The same for a long text of an on-demand text field. See StoreEngine::prewriteLongText.
    template <class M, class V>
    void prewriteLongText(const Field<M, V>& field, const QString& text, std::function<void()> done)
    {
        prewriteLongText(M::entity(), field.index, text, std::move(done));
    }
    void prewriteLongText(const EntityType& entity, int field, const QString& text, std::function<void()> done);

    // Adds a substring index on one entity of the schema (creating its tables when new); saves
    // keep it up to date from then on.
    SubstringIndex& addSubstringIndex(SubstringIndex::Definition definition);
    // The substring index added for `entity`, if any.
    SubstringIndex* substringIndex(const EntityType& entity) const;

    StoreEngine& engine() const { return *engine_; }

private:
    Schema schema_;
    QString path_;
    std::shared_ptr<StoreEngine> engine_;
    std::unique_ptr<ModelContext> mainContext_;
};

} // namespace platform
