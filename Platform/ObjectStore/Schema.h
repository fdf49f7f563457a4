#pragma once

#include "Platform/ObjectStore/EntityType.h"

#include <vector>

namespace platform {

struct SchemaVersion {
    int majorVersion = 1;
    int minorVersion = 0;
    int patchVersion = 0;
    // The number kept in the store file (SQLite user_version).
    int encoded() const { return majorVersion * 1'000'000 + minorVersion * 1'000 + patchVersion; }
};

// The model types of a store, in order, with the schema version.
class Schema {
public:
    Schema(std::vector<const EntityType*> entities, SchemaVersion version);

    // Schema::of<ClipboardItem, Snippet>({1, 0, 0})
    template <class... M>
    static Schema of(SchemaVersion version)
    {
        return Schema({&M::entity()...}, version);
    }

    const std::vector<const EntityType*>& entities() const { return entities_; }
    // nullptr when the schema has no entity of that name.
    const EntityType* entity(const QString& name) const;
    SchemaVersion version() const { return version_; }

private:
    std::vector<const EntityType*> entities_;
    SchemaVersion version_;
};

} // namespace platform
