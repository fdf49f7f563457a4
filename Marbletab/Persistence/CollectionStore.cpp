/*
 * Keeps an in-memory list of the clipboard groups and sends every change through one library
 * context. Changes to which groups exist go to the context, are flushed, and end in refresh(),
 * which refetches the list and emits listChanged. Changes inside a listed group edit the live
 * object, flush and emit edited, with no refetch. Searches by group or item id look through
 * collections_, so they see what the last refresh loaded.
 */
#include "Marbletab/Persistence/CollectionStore.h"

#include "Platform/Logging.h"

#include <algorithm>

TOVAN_LOGGING_CATEGORY(lcCollectionStore, "SnippetManager")

using namespace platform;

CollectionStore::CollectionStore(LibraryContext library, QObject* parent)
    : QObject(parent)
    , library_(library)
{
    refresh();
}

bool CollectionStore::refresh()
{
    const bool ok = library_.refetch<ClipboardCollection>(collections_, {{ClipboardCollection::Fields::createdAt}});
    // Emitted after a failed fetch too, because the list has then been replaced by an empty one.
    Q_EMIT listChanged();
    return ok;
}

void CollectionStore::add(const std::shared_ptr<ClipboardCollection>& collection)
{
    library_.context().insert(collection);
    library_.flush();
    refresh();
}

void CollectionStore::rename(const std::shared_ptr<ClipboardCollection>& collection, const QString& name)
{
    // The list is sorted by creation time, so a new name cannot change a group's place and no
    // refetch is needed.
    collection->setName(name);
    library_.flush();
    Q_EMIT edited();
}

void CollectionStore::remove(const std::shared_ptr<ClipboardCollection>& collection)
{
    library_.context().remove(collection);
    library_.flush();
    refresh();
}

bool CollectionStore::ensureSavedGroup()
{
    std::vector<std::shared_ptr<ClipboardCollection>> found;
    try {
        // Asks the context instead of searching collections_: that list is also empty after a
        // failed fetch, and trusting it could create a second group with the same id.
        found = library_.context().fetch(FetchDescriptor<ClipboardCollection>{
            .predicate = ClipboardCollection::Fields::id == ClipboardCollection::savedGroupID(), .fetchLimit = 1});
    } catch (const std::exception&) {
        qCWarning(lcCollectionStore) << "could not look up the Saved group; not created";
        refresh();
        return false;
    }
    bool saved = true;
    if (found.empty()) {
        library_.context().insert(std::make_shared<ClipboardCollection>(
            ClipboardCollection::savedGroupID(), QStringLiteral("Saved"), QStringLiteral("bookmark.fill"),
            QStringLiteral("orange"), QList<QUuid>{}, QDateTime::currentDateTimeUtc(), true));
        saved = library_.flush();
    }
    refresh();
    return saved;
}

ClipboardCollection* CollectionStore::find(const QUuid& id) const
{
    // The pointer is borrowed from collections_, so it must not be kept across a refresh().
    for (const auto& collection : collections_) {
        if (collection->id() == id)
            return collection.get();
    }
    return nullptr;
}

void CollectionStore::addItems(const QList<QUuid>& itemIDs, const QUuid& collectionID)
{
    ClipboardCollection* collection = find(collectionID);
    if (!collection)
        return;
    QList<QUuid> ids = collection->itemIDs();
    // Also filters repeats within the argument: a group holding A that is given B, A, B ends as A,
    // B.
    QSet<QUuid> held(ids.begin(), ids.end());
    for (const QUuid& itemID : itemIDs)
        if (!held.contains(itemID)) {
            held.insert(itemID);
            ids.push_back(itemID);
        }
    // The copy can only have grown, so an equal size means nothing was added and there is nothing
    // to save.
    if (ids.size() == collection->itemIDs().size())
        return;
    collection->setItemIDs(std::move(ids));
    library_.flush();
    Q_EMIT edited();
}

void CollectionStore::removeItem(const QUuid& itemID, const QUuid& collectionID)
{
    ClipboardCollection* collection = find(collectionID);
    if (!collection)
        return;
    QList<QUuid> ids = collection->itemIDs();
    ids.removeAll(itemID);
    collection->setItemIDs(std::move(ids));
    library_.flush();
    Q_EMIT edited();
}

bool CollectionStore::holdsItem(const QUuid& itemID) const
{
    return std::any_of(collections_.begin(), collections_.end(),
                       [&](const auto& collection) { return collection->itemIDs().contains(itemID); });
}

bool CollectionStore::pruneDanglingItemIDs(const QSet<QUuid>& validItemIDs)
{
    if (collections_.empty())
        return false;
    bool anyChanged = false;
    for (const auto& collection : collections_) {
        const QList<QUuid> ids = collection->itemIDs();
        QList<QUuid> kept;
        kept.reserve(ids.size());
        for (const QUuid& id : ids) {
            if (validItemIDs.contains(id))
                kept.push_back(id);
        }
        // The kept ids are a filtered copy in the same order, so comparing sizes is enough: A, B,
        // C with only A and C valid gives 2 against 3.
        if (kept.size() != ids.size()) {
            // Unchanged groups are left alone so that a no-op leaves nothing pending.
            anyChanged = true;
            collection->setItemIDs(std::move(kept));
        }
    }
    if (!anyChanged)
        return false;
    // One save covers all the groups changed in the loop.
    library_.flush();
    Q_EMIT edited();
    return true;
}
