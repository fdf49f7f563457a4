/*
 * Keeps a failure's SQLite code and errno side by side and sorts them into causes on demand;
 * either one suffices, except for busy, which looks at the SQLite code alone.
 */
#include "Platform/ObjectStore/StoreError.h"

#include <sqlite3.h>

#include <cerrno>

namespace platform {

StoreError::StoreError(Kind kind, const QString& message, int sqliteCode, int systemError)
    : std::runtime_error(message.toStdString()), kind_(kind), message_(message), sqliteCode_(sqliteCode),
      systemError_(systemError)
{
}

bool StoreError::isBusy() const
{
    // The low byte is the primary code, so extended codes match too: SQLITE_BUSY_SNAPSHOT (517)
    // masks to 5, SQLITE_BUSY.
    return (sqliteCode_ & 0xff) == SQLITE_BUSY;
}

bool StoreError::isDiskFull() const
{
    return (sqliteCode_ & 0xff) == SQLITE_FULL || systemError_ == ENOSPC || systemError_ == EDQUOT;
}

bool StoreError::isAccessDenied() const
{
    const int primary = sqliteCode_ & 0xff;
    // Without a SQLite code, primary is 0 and matches none of these, so errno decides.
    return primary == SQLITE_READONLY || primary == SQLITE_PERM || primary == SQLITE_AUTH || systemError_ == EACCES
        || systemError_ == EPERM || systemError_ == EROFS;
}

bool StoreError::isInputOutputError() const
{
    return (sqliteCode_ & 0xff) == SQLITE_IOERR || systemError_ == EIO;
}

} // namespace platform
