#include "Platform/ObjectStore/StoreWriter.h"

#include "Platform/ObjectStore/SqlStatement.h"
#include "Platform/ObjectStore/StoreError.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

#include <sqlite3.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

Q_DECLARE_LOGGING_CATEGORY(lcObjectStore)

namespace platform {

using sql::exec;

namespace {

// The log is copied into the store file once it holds this many pages (SQLite's own automatic
// checkpoint size), not after every commit: a capture touches the same few pages of every
// table and index, which a copy per commit wrote into the store file and flushed each time.
constexpr int checkpointLogFrames = 1000;
constexpr int busyTimeoutMs = 5000;
// A log this large came from one large transaction, never from the batches between copies.
constexpr qint64 logCutBytes = 16 * StoreWriter::logSizeLimitBytes;

} // namespace

StoreWriter::StoreWriter(const QString& path, std::function<void()> beforeLogSync)
    : path_(path), beforeLogSync_(std::move(beforeLogSync))
{
    thread_.setMaxThreadCount(1);
}

StoreWriter::~StoreWriter()
{
    close();
}

void StoreWriter::followCommits(sqlite3* db)
{
    sqlite3_wal_hook(db, &StoreWriter::committed, this);
}

void StoreWriter::stopFollowing(sqlite3* db)
{
    sqlite3_wal_hook(db, nullptr, nullptr);
}

void StoreWriter::start(std::function<void()> task)
{
    thread_.start(std::move(task));
}

bool StoreWriter::waitForDone(int timeoutMs)
{
    return thread_.waitForDone(timeoutMs);
}

void StoreWriter::finishLog()
{
    scheduleLogSync(true);
    thread_.start([this] { emptyLog(); });
}

void StoreWriter::close()
{
    thread_.waitForDone();
    if (db_)
        sqlite3_close_v2(std::exchange(db_, nullptr));
}

sqlite3* StoreWriter::connection()
{
    constexpr auto W = StoreError::Kind::write;
    if (db_)
        return db_;
    if (sqlite3_open_v2(QFile::encodeName(path_).constData(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK)
        throw StoreError(W, QStringLiteral("Cannot open a second connection to the store"));
    sqlite3_busy_timeout(db_, busyTimeoutMs);
    exec(db_, QStringLiteral("PRAGMA wal_autocheckpoint = 0"), W);
    return db_;
}

// After every commit of the main connection, on the committing thread. The main connection
// commits without waiting for the disk (synchronous=OFF, no checkpoints of its own): the commit
// is in the log at once, for every reader of the store and for this process dying, and the
// writer's thread flushes the log a moment later, which makes it durable. (At NORMAL the first
// commit into a log the writer had just copied over would flush the log's new header on the
// main thread, once per copy when copies come a second apart; the store file is written only by
// checkpoints that flush the log first, so a header lost to a power cut loses the commits after
// it, never the store.)
int StoreWriter::committed(void* self, sqlite3*, const char*, int logFrames)
{
    static_cast<StoreWriter*>(self)->scheduleLogSync(logFrames >= checkpointLogFrames);
    return SQLITE_OK;
}

void StoreWriter::scheduleLogSync(bool checkpoint)
{
    if (checkpoint)
        checkpointWanted_ = true;
    if (syncQueued_.exchange(true))
        return;
    thread_.start([this] {
        // Commits from now on need a sync after this one.
        syncQueued_ = false;
        const bool copyIntoStore = checkpointWanted_.exchange(false);
        if (beforeLogSync_)
            beforeLogSync_();
        try {
            if (copyIntoStore)
                syncLog();
            else
                flushLogFile();
        } catch (const StoreError& error) {
            qCWarning(lcObjectStore) << "Could not write the store's log to disk:" << error.message();
        }
    });
}

void StoreWriter::syncLog()
{
    constexpr auto W = StoreError::Kind::write;
    sqlite3* db = connection();
    exec(db, QStringLiteral("PRAGMA synchronous = FULL"), W);
    int logFrames = 0;
    int copiedFrames = 0;
    const int rc = sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, &logFrames, &copiedFrames);
    if (rc == SQLITE_OK && copiedFrames >= logFrames) {
        cutCopiedLog();
        return;
    }
    flushLogFile();
    if (rc != SQLITE_OK && rc != SQLITE_BUSY)
        throw StoreError(W, QStringLiteral("Cannot copy the store's log into the store: %1").arg(QString::fromUtf8(sqlite3_errmsg(db))), rc);
}

// On the writer's thread, once the log was copied in whole: the next commit starts it over and
// cuts it back to the limit, but after a transaction far larger than a batch (a migration) no
// commit may come for the rest of the session, and the log would stay hundreds of megabytes until
// the quit; and that commit would cut it on the main thread, which for a log of a few hundred
// megabytes takes a file system a few hundred milliseconds. So such a log is cut to nothing here,
// unless someone is using the store this moment (waiting would hold up the main thread's next
// commit; a busy store's next commit cuts the log anyway). A save on the main thread meanwhile
// finds the store locked, as it would by another program, and is made again.
void StoreWriter::cutCopiedLog()
{
    if (QFileInfo(path_ + QStringLiteral("-wal")).size() <= logCutBytes)
        return;
    const Locking locking(*this);
    sqlite3_busy_timeout(db_, 0);
    sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    sqlite3_busy_timeout(db_, busyTimeoutMs);
}

// On the writer's thread: copies what is left of the log into the store file at full durability
// and cuts the log to nothing, unless a reader still needs it.
void StoreWriter::emptyLog()
{
    try {
        exec(connection(), QStringLiteral("PRAGMA synchronous = FULL"), StoreError::Kind::write);
    } catch (const StoreError& error) {
        qCWarning(lcObjectStore) << "Could not empty the store's log:" << error.message();
        return;
    }
    const Locking locking(*this);
    sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
}

void StoreWriter::flushLogFile()
{
    constexpr auto W = StoreError::Kind::write;
    const int fd = ::open(QFile::encodeName(path_ + QStringLiteral("-wal")).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            return;
        throw StoreError(W, QStringLiteral("Cannot open the store's log: %1").arg(QString::fromLocal8Bit(strerror(errno))));
    }
    const int synced = ::fdatasync(fd);
    const int error = errno;
    ::close(fd);
    if (synced != 0)
        throw StoreError(W, QStringLiteral("Cannot flush the store's log: %1").arg(QString::fromLocal8Bit(strerror(error))));
}

StoreWriter::Locking::Locking(StoreWriter& writer) : writer_(writer)
{
    writer_.lockings_.fetch_add(1);
    writer_.locking_.fetch_add(1);
}

StoreWriter::Locking::~Locking()
{
    writer_.locking_.fetch_sub(1);
}

} // namespace platform
