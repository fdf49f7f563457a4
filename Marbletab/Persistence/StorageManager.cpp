/*
 * Reads, orders and deletes history items through whichever model context context() gives at that
 * moment. A read that throws a standard exception is logged here and becomes nullopt or an empty
 * vector, so callers test the result instead of catching. For a long history, historyRowOrder()
 * yields row ids and itemsOfRows() turns slices of them into items. Deletions are staged in the
 * context first and then handed to the recovery object by flush(). The storage size is measured on
 * the files alone, without a context.
 */
#include "Marbletab/Persistence/StorageManager.h"

#include "Marbletab/Persistence/ModelContainerProvider.h"
#include "Marbletab/Persistence/PersistenceSaveRecovery.h"
#include "Platform/Logging.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <unordered_set>

TOVAN_LOGGING_CATEGORY(lcStorageManager, "StorageManager")

using namespace platform;

namespace {

QString describe(const std::exception& error)
{
    // A StoreError has its text as a QString already; any other exception is read through what()
    // as UTF-8.
    if (const auto* store = dynamic_cast<const StoreError*>(&error))
        return store->message();
    return QString::fromUtf8(error.what());
}

} // namespace

// recovery_ is never null after this, which flush() and recovery() rely on. A null context stays
// null and is resolved in context(), so construction does not touch the provider.
StorageManager::StorageManager(ModelContext* context, PersistenceSaveRecovery* recovery)
    : injectedContext_(context)
    , recovery_(recovery ? recovery : &PersistenceSaveRecovery::shared())
{
}

StorageManager& StorageManager::shared()
{
    // Created on first use and never deleted, so the reference stays usable while other statics
    // are destroyed at exit.
    static StorageManager* instance = new StorageManager();
    return *instance;
}

ModelContext& StorageManager::context() const
{
    return injectedContext_ ? *injectedContext_ : ModelContainerProvider::shared().mainContext();
}

std::optional<std::vector<std::shared_ptr<ClipboardItem>>> StorageManager::loadItems()
{
    using F = ClipboardItem::Fields;
    std::vector<std::shared_ptr<ClipboardItem>> items;
    try {
        items = context().fetch(FetchDescriptor<ClipboardItem>{.sortBy = {{F::timestamp, SortOrder::reverse}}});
    } catch (const std::exception& error) {
        qCWarning(lcStorageManager, "loadItems fetch failed: %s", qUtf8Printable(describe(error)));
        return std::nullopt;
    }
    // The partition must be stable to keep the fetched time order inside each part: A, B (pinned),
    // C, D (pinned) becomes B, D, A, C.
    std::stable_partition(items.begin(), items.end(), [](const auto& item) { return item->isPinned(); });
    return items;
}

std::optional<std::vector<qint64>> StorageManager::historyRowOrder()
{
    using F = ClipboardItem::Fields;
    // Pinned rows first, each part newest first: the order of loadItems()'s stable split. Both
    // queries read only an index.
    try {
        std::vector<qint64> rows = context().fetchRowIDs(FetchDescriptor<ClipboardItem>{.sortBy = {{F::timestamp, SortOrder::reverse}}});
        // Unsorted, because these rows only serve as a membership test; the order comes from
        // `rows`.
        const std::vector<qint64> pinned = context().fetchRowIDs(FetchDescriptor<ClipboardItem>{.predicate = F::isPinned == true});
        const std::unordered_set<qint64> isPinned(pinned.begin(), pinned.end());
        std::stable_partition(rows.begin(), rows.end(), [&](qint64 row) { return isPinned.contains(row); });
        return rows;
    } catch (const std::exception& error) {
        qCWarning(lcStorageManager, "loadItems fetch failed: %s", qUtf8Printable(describe(error)));
        return std::nullopt;
    }
}

std::optional<std::vector<std::shared_ptr<ClipboardItem>>> StorageManager::itemsOfRows(const std::vector<qint64>& rows)
{
    try {
        // The result can be shorter than `rows`, so do not match the two by index.
        return context().fetchRows<ClipboardItem>(rows);
    } catch (const std::exception& error) {
        qCWarning(lcStorageManager, "loadItems fetch failed: %s", qUtf8Printable(describe(error)));
        return std::nullopt;
    }
}

std::vector<std::shared_ptr<ClipboardItem>> StorageManager::unpinnedItems()
{
    try {
        return context().fetch(FetchDescriptor<ClipboardItem>{.predicate = ClipboardItem::Fields::isPinned == false});
    } catch (const std::exception& error) {
        qCWarning(lcStorageManager, "unpinnedItems fetch failed: %s", qUtf8Printable(describe(error)));
        // A failed read gives the same result as a history without unpinned items; only the log
        // tells them apart.
        return {};
    }
}

QList<QUuid> StorageManager::remove(const std::vector<std::shared_ptr<ClipboardItem>>& items)
{
    // This also skips flush(), so an empty request does not save other pending changes.
    if (items.empty())
        return {};
    // The ids are read before the items are handed to the context for removal.
    QList<QUuid> ids;
    ids.reserve(static_cast<qsizetype>(items.size()));
    for (const auto& item : items)
        ids.push_back(item->id());
    ModelContext& working = context();
    for (const auto& item : items)
        working.remove(item);
    // The ids are returned whatever flush() reports: they name what was removed from the context,
    // not what reached the disk.
    flush();
    qCInfo(lcStorageManager, "delete: staged removal of %lld items", static_cast<long long>(items.size()));
    return ids;
}

bool StorageManager::flush()
{
    return recovery_->flush(context());
}

qint64 StorageManager::getStorageSize() const
{
    return storageSize(ModelContainerProvider::storeURL());
}

qint64 StorageManager::storageSize(const QString& storePath)
{
    const QFileInfo store(storePath);
    const QDir folder = store.dir();
    if (!folder.exists())
        return 0;
    const QString base = store.fileName();
    qint64 total = 0;
    for (const QFileInfo& entry : folder.entryInfoList(QDir::Files | QDir::NoDotAndDotDot)) {
        // Side files share the store's name as a prefix. For a store `a.db`, 4096 bytes of `a.db`
        // and 1000 of `a.db-wal` give 5096, while `b.db` is not counted.
        if (entry.fileName().startsWith(base))
            total += entry.size();
    }
    return total;
}
