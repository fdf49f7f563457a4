#include "Platform/ObjectStore/StoreError.h"

namespace platform {

StoreError::StoreError(Kind kind, const QString& message, int sqliteCode)
    : std::runtime_error(message.toStdString()), kind_(kind), message_(message), sqliteCode_(sqliteCode)
{
}

} // namespace platform
