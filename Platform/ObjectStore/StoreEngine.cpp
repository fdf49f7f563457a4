#include "Platform/ObjectStore/StoreEngine.h"

#include "Platform/ObjectStore/StoreError.h"

#include <sqlite3.h>

namespace platform {

struct StoreEngine::Private {};

StoreEngine::StoreEngine(const Schema&, const QString&, const ModelContainerOptions& options)
    : failNextWrites(options.failNextWrites), storeID_(0)
{
    throw StoreError(StoreError::Kind::open, QStringLiteral("not implemented yet"));
}

StoreEngine::~StoreEngine() = default;

std::vector<std::shared_ptr<PersistentModel>> StoreEngine::fetch(ModelContext&, const EntityType&, const FetchRequest&)
{
    return {};
}
int StoreEngine::fetchCount(ModelContext&, const EntityType&, const FetchRequest&) { return 0; }
void StoreEngine::save(ModelContext&) {}
std::optional<QByteArray> StoreEngine::loadExternal(const EntityType&, qint64, int) { return std::nullopt; }
void StoreEngine::setMaxPageCount(qint64) {}
qint64 StoreEngine::pageCount() { return 0; }

} // namespace platform
