#pragma once

#include <QString>
#include <QThreadPool>

#include <atomic>
#include <functional>

struct sqlite3;

namespace platform {

// The store's writer: a thread and a connection of their own beside the main connection. It makes
// the main connection's commits durable (flushes the write-ahead log after them, copies the log
// into the store file once it grew, empties it on the way out) and runs, in order, the other
// writes that stay off the main thread.
class StoreWriter {
public:
    // `beforeLogSync`: a test hook, run on the writer's thread before each flush of the log.
    StoreWriter(const QString& path, std::function<void()> beforeLogSync);
    ~StoreWriter();
    StoreWriter(const StoreWriter&) = delete;
    StoreWriter& operator=(const StoreWriter&) = delete;

    // What the log is cut back to after it was copied into the store file (SQLite's
    // journal_size_limit): about the pages of one batch.
    static constexpr qint64 logSizeLimitBytes = 4 * 1024 * 1024;

    // Has every commit of `db` made durable by this writer from now on.
    void followCommits(sqlite3* db);
    void stopFollowing(sqlite3* db);
    // Runs `task` on the writer's thread, after the tasks queued before it.
    void start(std::function<void()> task);
    // Waits at most `timeoutMs` (-1: for ever) for the queued tasks; true when they are done.
    bool waitForDone(int timeoutMs = -1);
    // Has the log copied into the store file and then emptied, after the queued tasks: a store at
    // rest is its file alone.
    void finishLog();
    // Waits for the queued tasks and closes the connection. The last connection to a store to
    // close copies the log into it; the main connection closes after this one.
    void close();

    // On the writer's thread: its connection, opened on first use. Throws StoreError.
    sqlite3* connection();
    // On the writer's thread: flushes the log, copies it into the store file and flushes that (a
    // checkpoint at full durability, which also lets the log start over). When frames stay in the
    // log (a reader still needs them, or the store file could not grow) the log itself is flushed
    // where it is. Throws StoreError.
    void syncLog();

    // Held while the writer's connection may hold the store's write lock.
    class Locking {
    public:
        explicit Locking(StoreWriter& writer);
        ~Locking();
        Locking(const Locking&) = delete;
        Locking& operator=(const Locking&) = delete;

    private:
        StoreWriter& writer_;
    };
    // How many times the writer took the write lock so far.
    quint64 lockings() const { return lockings_.load(); }
    // Whether the writer held the write lock, or may hold it now, since lockings() was `before`:
    // then a save of the main connection that found the store locked was kept out by this writer,
    // not by another program.
    bool mayHaveLockedSince(quint64 before) const { return locking_.load() > 0 || lockings_.load() != before; }

private:
    static int committed(void* self, sqlite3* db, const char* name, int logFrames);
    void scheduleLogSync(bool checkpoint);
    void cutCopiedLog();
    void emptyLog();
    void flushLogFile();

    QString path_;
    QThreadPool thread_;   // one thread: writes in order
    sqlite3* db_ = nullptr; // the writer's own connection
    std::atomic<int> locking_{0};
    std::atomic<quint64> lockings_{0};
    // A sync of the log is queued on the writer's thread; commits meanwhile ride on it.
    std::atomic<bool> syncQueued_{false};
    // The queued sync also copies the log into the store file.
    std::atomic<bool> checkpointWanted_{false};
    std::function<void()> beforeLogSync_;
};

} // namespace platform
