#include "Platform/ObjectStore/SlicedRowReader.h"

#include "Platform/ObjectStore/StoreError.h"

#include <QHash>
#include <QString>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <latch>

namespace platform {

namespace {
// A slice more than there are connections costs a statement's start (some tens of microseconds)
// and saves the wait for a slow helper's last slice.
constexpr qint64 slicesPerConnection = 4;
} // namespace

// One connection that reads slices, with its prepared statements; a helper's is opened when first
// used.
class SlicedRowReader::Connection {
public:
    Connection(sqlite3* db, std::function<sqlite3*()> open) : db_(db), open_(std::move(open)) {}
    ~Connection()
    {
        for (sqlite3_stmt* statement : std::as_const(statements_))
            sqlite3_finalize(statement);
        if (open_ && db_)
            sqlite3_close_v2(db_);
    }

    void read(const QByteArray& sql, const QByteArray& match, qint64 first, qint64 last, RowSet& rows)
    {
        sqlite3_stmt* select = statement(sql);
        sqlite3_bind_text(select, 1, match.constData(), int(match.size()), SQLITE_STATIC);
        sqlite3_bind_int64(select, 2, first);
        sqlite3_bind_int64(select, 3, last);
        int rc;
        while ((rc = sqlite3_step(select)) == SQLITE_ROW)
            rows.insert(sqlite3_column_int64(select, 0));
        // Reset at once: a statement left at its end would hold its read of the log, and the log
        // could not be copied into the store file past it.
        sqlite3_reset(select);
        sqlite3_clear_bindings(select);
        if (rc != SQLITE_DONE)
            throw StoreError(StoreError::Kind::read,
                             QStringLiteral("Search index operation failed: %1").arg(QString::fromUtf8(sqlite3_errmsg(db_))), rc);
    }

private:
    sqlite3_stmt* statement(const QByteArray& sql)
    {
        if (!db_)
            db_ = open_();
        sqlite3_stmt*& slot = statements_[sql];
        if (!slot && sqlite3_prepare_v3(db_, sql.constData(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &slot, nullptr) != SQLITE_OK) {
            const QString message = QString::fromUtf8(sqlite3_errmsg(db_));
            statements_.remove(sql);
            throw StoreError(StoreError::Kind::read, QStringLiteral("Could not prepare a search statement: %1").arg(message));
        }
        return slot;
    }

    sqlite3* db_;
    std::function<sqlite3*()> open_; // empty for the caller's own connection, which it keeps
    QHash<QByteArray, sqlite3_stmt*> statements_;
};

SlicedRowReader::SlicedRowReader(sqlite3* own, std::function<sqlite3*()> openHelper, int maxConnections)
{
    connections_.push_back(std::make_unique<Connection>(own, nullptr));
    for (int i = 1; i < maxConnections; ++i)
        connections_.push_back(std::make_unique<Connection>(nullptr, openHelper));
    helpers_.setMaxThreadCount(std::max(1, maxConnections - 1));
    // Idle helpers wait without waking up.
    helpers_.setExpiryTimeout(-1);
}

SlicedRowReader::~SlicedRowReader()
{
    helpers_.waitForDone();
}

RowSet SlicedRowReader::read(const QByteArray& sql, const QByteArray& match, qint64 first, qint64 last, int connections)
{
    // Each connection takes the next slice until none is left: a helper that starts late or runs
    // slowly (its core was asleep) takes fewer, and the caller waits at most for the slices in
    // progress when it runs out.
    const size_t count = std::clamp<size_t>(size_t(std::max(connections, 1)), 1, connections_.size());
    const qint64 slices = count == 1 ? 1 : qint64(count) * slicesPerConnection;
    const qint64 width = std::max<qint64>(1, (last - first + slices) / slices);
    std::atomic<qint64> next{0};
    std::vector<RowSet> rows(count);
    std::vector<std::exception_ptr> errors(count);
    const auto readSlices = [&](size_t i) {
        try {
            for (qint64 slice; (slice = next++) < slices;) {
                const qint64 from = first + slice * width;
                const qint64 to = slice + 1 == slices ? last : std::min(last, from + width - 1);
                if (from <= to)
                    connections_[i]->read(sql, match, from, to, rows[i]);
            }
        } catch (...) {
            errors[i] = std::current_exception();
            next = slices;
        }
    };
    std::latch done(std::ptrdiff_t(count - 1));
    for (size_t i = 1; i < count; ++i) {
        helpers_.start([&, i] {
            readSlices(i);
            done.count_down();
        });
    }
    readSlices(0);
    done.wait();
    for (const std::exception_ptr& error : errors)
        if (error)
            std::rethrow_exception(error);
    for (size_t i = 1; i < count; ++i)
        rows[0] |= rows[i];
    return std::move(rows[0]);
}

} // namespace platform
