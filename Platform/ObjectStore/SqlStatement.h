#pragma once

#include "Platform/ObjectStore/StoreError.h"

#include <QString>

struct sqlite3;
struct sqlite3_stmt;

namespace platform::sql {

// A prepared statement of one connection, finalized with it.
class Statement {
public:
    // Throws StoreError of `kind` when the statement cannot be prepared.
    Statement(sqlite3* db, const QString& sql, StoreError::Kind kind);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    sqlite3_stmt* get() const { return stmt_; }
    // SQLITE_ROW → true, SQLITE_DONE → false, anything else throws. A finished statement lets go
    // of its values at once: a kept statement would otherwise hold a copy of the last bytes bound.
    // A failed one is reset before the throw: a statement that stopped on a lock stays active,
    // keeping its transaction open and every later COMMIT of the connection refused.
    bool step(StoreError::Kind kind);
    void reset();

private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

// Runs `sql` (one or more statements) on `db`; throws StoreError of `kind` when it fails.
void exec(sqlite3* db, const QString& sql, StoreError::Kind kind);

} // namespace platform::sql
