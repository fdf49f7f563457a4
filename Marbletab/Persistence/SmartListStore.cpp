/*
 * Keeps a fetched copy of the smart list order in step with the model context. Adding and removing
 * change the context, flush it and then fetch again, which announces a replaced list; an update
 * only flushes and announces an edit. Seeding asks the context for a count first and inserts only
 * on a certain zero.
 */
#include "Marbletab/Persistence/SmartListStore.h"

#include "Platform/Logging.h"

TOVAN_LOGGING_CATEGORY(lcSmartListStore, "SnippetManager")

using namespace platform;

SmartListStore::SmartListStore(LibraryContext library, QObject* parent)
    : QObject(parent)
    , library_(library)
{
    refresh();
}

bool SmartListStore::refresh()
{
    const bool ok = library_.refetch<SmartList>(smartLists_, {{SmartList::Fields::sortIndex}, {SmartList::Fields::createdAt}});
    // Sent after a failed fetch too, so receivers drop the old lists along with the store.
    Q_EMIT listChanged();
    return ok;
}

void SmartListStore::add(const std::shared_ptr<SmartList>& list)
{
    library_.context().insert(list);
    library_.flush();
    refresh();
}

// The argument is not read: the caller has already set the fields on the live object. Nothing is
// fetched again, so a changed sortIndex moves the list only at the next refresh.
void SmartListStore::update(const std::shared_ptr<SmartList>&)
{
    library_.flush();
    Q_EMIT edited();
}

void SmartListStore::remove(const std::shared_ptr<SmartList>& list)
{
    if (list->isSystem())
        return;
    library_.context().remove(list);
    library_.flush();
    refresh();
}

void SmartListStore::seedBuiltIns()
{
    int count = 0;
    try {
        // Asks the context rather than looking in smartLists_, which is empty after a failed fetch
        // as well.
        count = library_.context().fetchCount(
            FetchDescriptor<SmartList>{.predicate = SmartList::Fields::followsFrontmostApp == true});
    } catch (const std::exception&) {
        // Not knowing is not the same as none: seeding now could add a second built-in list.
        qCWarning(lcSmartListStore) << "could not count smart lists; built-in Smart List not seeded";
        refresh();
        return;
    }
    if (count == 0) {
        library_.context().insert(std::make_shared<SmartList>(QStringLiteral("Current App"), QList<SmartCriterion>{},
                                                              SmartMatchMode::all, QStringLiteral("app.dashed"),
                                                              QStringLiteral("blue"), true, true, -1));
        library_.flush();
        qCInfo(lcSmartListStore) << "seeded built-in Smart List: Current App";
    }
    refresh();
}
