/*
 * Runs SQL on a connection the caller owns and turns SQLite's failure codes into StoreError of the
 * caller's kind. A Statement is prepared once, then bound through get() and stepped until false,
 * which leaves it ready for new values; exec() discards any rows.
 */
#include "Platform/ObjectStore/SqlStatement.h"

#include <sqlite3.h>

namespace platform::sql {

Statement::Statement(sqlite3* db, const QString& sql, StoreError::Kind kind) : db_(db)
{
    const QByteArray text = sql.toUtf8();
    const int rc = sqlite3_prepare_v2(db, text.constData(), int(text.size()), &stmt_, nullptr);
    if (rc != SQLITE_OK)
        throw StoreError(kind, QStringLiteral("Could not prepare a store statement: %1").arg(QString::fromUtf8(sqlite3_errmsg(db))), rc);
}

Statement::~Statement()
{
    sqlite3_finalize(stmt_);
}

bool Statement::step(StoreError::Kind kind)
{
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE) {
        reset();
        return false;
    }
    // Both are read before reset(), whose own SQLite calls could replace the connection's error
    // state.
    const QString message = QString::fromUtf8(sqlite3_errmsg(db_));
    const int systemError = sqlite3_system_errno(db_);
    reset();
    throw StoreError(kind, QStringLiteral("Store operation failed: %1").arg(message), rc, systemError);
}

void Statement::reset()
{
    // Resetting alone keeps the bound values; once cleared, a parameter not bound again reads as
    // NULL.
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

void exec(sqlite3* db, const QString& sql, StoreError::Kind kind)
{
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        const QString message = error ? QString::fromUtf8(error) : QString::fromUtf8(sqlite3_errstr(rc));
        // SQLite allocated the text, so it is freed once copied.
        sqlite3_free(error);
        throw StoreError(kind, QStringLiteral("Store operation failed: %1").arg(message), rc, sqlite3_system_errno(db));
    }
}

} // namespace platform::sql
