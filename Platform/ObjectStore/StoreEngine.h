#pragma once

#include "Platform/ObjectStore/FieldValue.h"
#include "Platform/ObjectStore/ModelContainer.h"
#include "Platform/ObjectStore/ModelContext.h"

#include <QString>

#include <memory>
#include <vector>

struct sqlite3;

namespace platform {

// The SQLite side of a container: the connection, the table layout, statements, saves and loads.
// Internal to the object store.
class StoreEngine {
public:
    StoreEngine(const Schema& schema, const QString& path, const ModelContainerOptions& options);
    ~StoreEngine();

    quint64 storeID() const { return storeID_; }

    std::vector<std::shared_ptr<PersistentModel>> fetch(ModelContext& context, const EntityType& entity,
                                                        const FetchRequest& request);
    int fetchCount(ModelContext& context, const EntityType& entity, const FetchRequest& request);
    void save(ModelContext& context);
    // Reads one external byte field of a saved row.
    std::optional<QByteArray> loadExternal(const EntityType& entity, qint64 rowID, int field);

    int failNextWrites = 0;
    quint64 externalReads = 0;
    void setMaxPageCount(qint64 pages);
    qint64 pageCount();

private:
    struct Private;
    std::unique_ptr<Private> d;
    quint64 storeID_;
};

} // namespace platform
