/*
 * Holds a store's entity types in the order given and finds them by name; construction fails if
 * two share a name, so a lookup has at most one answer.
 */
#include "Platform/ObjectStore/Schema.h"

#include "Platform/ObjectStore/StoreError.h"

#include <QSet>

namespace platform {

Schema::Schema(std::vector<const EntityType*> entities, SchemaVersion version)
    : entities_(std::move(entities)), version_(version)
{
    QSet<QString> names;
    // Every pointer is dereferenced here, so none may be null.
    for (const EntityType* entity : entities_) {
        if (names.contains(entity->name()))
            throw StoreError(StoreError::Kind::misuse, QStringLiteral("Entity %1 is listed twice").arg(entity->name()));
        names.insert(entity->name());
    }
}

const EntityType* Schema::entity(const QString& name) const
{
    for (const EntityType* entity : entities_)
        if (entity->name() == name)
            return entity;
    return nullptr;
}

} // namespace platform
