#include "Platform/ObjectStore/StoreError.h"

#include <sqlite3.h>

namespace platform {

StoreError::StoreError(Kind kind, const QString& message, int sqliteCode)
    : std::runtime_error(message.toStdString()), kind_(kind), message_(message), sqliteCode_(sqliteCode)
{
}

bool StoreError::isBusy() const
{
    return (sqliteCode_ & 0xff) == SQLITE_BUSY;
}

bool StoreError::isDiskFull() const
{
    return (sqliteCode_ & 0xff) == SQLITE_FULL;
}

} // namespace platform
