/*
 * Hashes the four fields equality compares, so equal identifiers hash alike.
 */
#include "Platform/ObjectStore/PersistentIdentifier.h"

namespace platform {

size_t qHash(const PersistentIdentifier& id, size_t seed)
{
    return qHashMulti(seed, id.storeID, id.entityName, id.rowID, id.temporaryID);
}

} // namespace platform
