// Surfaces: naming them, switching between them, and remembering the last one in the settings.
#include "Marbletab/ViewModels/ClipboardViewModel.h"

#include "Platform/ObjectStore/FieldValue.h"
#include "Platform/UserDefaults.h"

#include <algorithm>

namespace {

// Holds "history", a bare group id, or the smart list prefix followed by an id; persistedSurface
// decodes these forms. The next two keys remember the last group and the last smart list
// separately, so they survive a switch to another surface.
const QString surfaceKey = QStringLiteral("lastOpenedSurfaceID");
const QString groupKey = QStringLiteral("lastOpenedGroupID");
const QString smartListKey = QStringLiteral("lastOpenedSmartListID");
const QString historyValue = QStringLiteral("history");
const QString smartListPrefix = QStringLiteral("smartList:");

// Only the canonical 36-character form, in either letter case (QUuid alone also takes braces).
std::optional<QUuid> parseUuid(QStringView text)
{
    // The braced form has 38 characters, so the length alone rules it out.
    if (text.size() != 36)
        return std::nullopt;
    const QUuid uuid = QUuid::fromString(text);
    // fromString returns a null id on failure, which is also the correct result for the all-zero
    // text. Comparing the text tells the two apart.
    if (uuid.isNull() && text != QLatin1String("00000000-0000-0000-0000-000000000000"))
        return std::nullopt;
    return uuid;
}

// Returns the first match, or null when there is none. Entries are dereferenced unchecked, so the
// list must not hold null pointers.
template <class List>
typename List::value_type firstWithID(const List& list, const QUuid& id)
{
    for (const auto& entry : list)
        if (entry->id() == id)
            return entry;
    return nullptr;
}

} // namespace

ClipboardViewModel::CollectionPtr ClipboardViewModel::savedGroup() const
{
    return firstWithID(collections_, ClipboardCollection::savedGroupID());
}

ClipboardViewModel::CollectionList ClipboardViewModel::namedGroups() const
{
    CollectionList named;
    for (const auto& group : collections_)
        if (group->id() != ClipboardCollection::savedGroupID())
            named.push_back(group);
    return named;
}

ClipboardViewModel::SmartListPtr ClipboardViewModel::currentAppList() const
{
    for (const auto& list : smartLists_)
        if (list->followsFrontmostApp())
            return list;
    return nullptr;
}

// Refilled only when revision_ has moved on. A selected group lists its members, pinned or not;
// otherwise the unpinned items are listed. Rows follow the order of items(), not that of the
// group's ids. The returned reference is to the cache itself, so a later call can change its
// contents.
const ClipboardViewModel::ItemList& ClipboardViewModel::surfaceItems() const
{
    if (surfaceItemsRevision_ == revision_)
        return surfaceItems_;
    surfaceItems_.clear();
    if (selectedCollection_) {
        // Kept in a local so that begin and end come from the same list. The set then spares a
        // scan of the ids for each item.
        const QList<QUuid> ids = selectedCollection_->itemIDs();
        const QSet<QUuid> members(ids.begin(), ids.end());
        for (const auto& item : items())
            if (members.contains(item->id()))
                surfaceItems_.push_back(item);
    } else {
        for (const auto& item : items())
            if (!item->isPinned())
                surfaceItems_.push_back(item);
    }
    surfaceItemsRevision_ = revision_;
    return surfaceItems_;
}

// Uses the list when a group is selected or the list is already current, and otherwise counts
// entries. That count must keep to the same unpinned rule as surfaceItems, or the number and the
// rows would differ.
int ClipboardViewModel::surfaceCount() const
{
    if (selectedCollection_ || surfaceItemsRevision_ == revision_)
        return int(surfaceItems().size());
    // The History's count after every capture, from the packed facts: listing the unsaved items
    // would cost a reference count for each.
    if (surfaceCountRevision_ != revision_) {
        catchUpItems();
        const std::span<const HistoryFacts::Entry> entries = facts_.entries();
        surfaceCount_ = int(std::count_if(entries.begin(), entries.end(),
                                          [](const HistoryFacts::Entry& entry) { return !entry.pinned; }));
        // Tracked apart from surfaceItemsRevision_, since a current count doesn't mean that the
        // list has been filled.
        surfaceCountRevision_ = revision_;
    }
    return surfaceCount_;
}

QString ClipboardViewModel::surfaceName() const
{
    return selectedCollection_ ? selectedCollection_->name() : QStringLiteral("History");
}

// A missing setting, malformed text and a group that no longer exists all give null.
ClipboardViewModel::CollectionPtr ClipboardViewModel::lastUsedReservoir() const
{
    const auto id = parseUuid(d_.settings->string(groupKey).value_or(QString()));
    return id ? firstWithID(collections_, *id) : nullptr;
}

// Skips the list that follows the frontmost app, matching setSmartList, which doesn't store that
// list under this key.
ClipboardViewModel::SmartListPtr ClipboardViewModel::lastOpenedSmartList() const
{
    const auto id = parseUuid(d_.settings->string(smartListKey).value_or(QString()));
    if (!id)
        return nullptr;
    for (const auto& list : smartLists_)
        if (list->id() == *id && !list->followsFrontmostApp())
            return list;
    return nullptr;
}

// Whatever can't be resolved, such as a deleted group or list, gives the same default value as a
// stored "history".
ClipboardViewModel::PersistedSurface ClipboardViewModel::persistedSurface() const
{
    const auto stored = d_.settings->string(surfaceKey);
    if (!stored || *stored == historyValue)
        return {};
    if (stored->startsWith(smartListPrefix)) {
        // Cutting off the prefix leaves the bare 36 characters that parseUuid requires.
        const auto id = parseUuid(QStringView(*stored).mid(smartListPrefix.size()));
        if (const auto list = id ? firstWithID(smartLists_, *id) : nullptr)
            return {PersistedSurfaceKind::smartList, nullptr, list};
        return {};
    }
    const auto id = parseUuid(*stored);
    const auto group = id ? firstWithID(collections_, *id) : nullptr;
    if (!group)
        return {};
    const bool isSaved = group->id() == ClipboardCollection::savedGroupID();
    return {isSaved ? PersistedSurfaceKind::saved : PersistedSurfaceKind::group, group, nullptr};
}

void ClipboardViewModel::search(const QString& query)
{
    // Every other input refilters when it changes: the same query lists the same rows.
    const bool changed = query != searchQuery_ || filtersStale_;
    searchQuery_ = query;
    if (changed)
        refilter();
    // Independent of the changed test, so repeating a non-empty query is recorded again, while
    // clearing the field is not.
    if (!query.isEmpty())
        d_.recordSearch();
}

void ClipboardViewModel::setFilter(OverlayFilter filter)
{
    setActiveFilter(filter);
    refilter();
}

// The shared step of each surface switch. Callers pass at most one non-null argument and refilter
// afterwards; nothing is saved here. Between the two assignments, a directly connected slot sees
// the new list beside the old collection. surfaceChanged comes last, after the caches are
// invalidated.
void ClipboardViewModel::assignSelection(const CollectionPtr& collection, const SmartListPtr& list)
{
    Q_EMIT objectWillChange();
    selectedSmartList_ = list;
    Q_EMIT objectWillChange();
    selectedCollection_ = collection;
    invalidateCaches();
    Q_EMIT surfaceChanged();
}

// A null collection means the History. The selection and the filter are both set before the single
// refilter.
void ClipboardViewModel::setReservoir(const CollectionPtr& collection)
{
    assignSelection(collection, nullptr);
    setActiveFilter(OverlayFilter::all);
    persistSurface(collection);
    refilter();
}

void ClipboardViewModel::setSmartList(const SmartListPtr& list)
{
    assignSelection(nullptr, list);
    setActiveFilter(OverlayFilter::all);
    if (list) {
        d_.settings->set(surfaceKey, QString(smartListPrefix + platform::uuidText(list->id())));
        // The list that follows the frontmost app is saved as the surface but not here, so
        // lastOpenedSmartList still finds the last ordinary list.
        if (!list->followsFrontmostApp())
            d_.settings->set(smartListKey, platform::uuidText(list->id()));
    } else {
        d_.settings->set(surfaceKey, historyValue);
    }
    refilter();
}

// Going to the History leaves groupKey alone, so lastUsedReservoir still returns the group used
// before.
void ClipboardViewModel::persistSurface(const CollectionPtr& collection)
{
    if (!collection) {
        d_.settings->set(surfaceKey, historyValue);
        return;
    }
    const QString id = platform::uuidText(collection->id());
    d_.settings->set(surfaceKey, id);
    d_.settings->set(groupKey, id);
}

// The context is stored in any case, but the rows are refiltered only while a smart list is
// selected.
void ClipboardViewModel::captureFrontmostContext(const std::optional<QString>& name, const std::optional<QIcon>& icon)
{
    frontmostAppContext_ = name;
    frontmostAppIcon_ = icon;
    if (selectedSmartList_)
        refilter();
}

// Leaves the settings and the active filter as they are, so persistedSurface still reports the
// surface saved earlier. When the History is already showing, no signal is sent.
void ClipboardViewModel::resetSurfaceToHistory()
{
    if (!selectedCollection_ && !selectedSmartList_)
        return;
    assignSelection(nullptr, nullptr);
    refilter();
}

// Unlike setReservoir, this keeps the active filter and writes no settings.
void ClipboardViewModel::restoreSurface(const CollectionPtr& collection)
{
    assignSelection(collection, nullptr);
    refilter();
}

void ClipboardViewModel::restoreSmartList(const SmartListPtr& list)
{
    assignSelection(nullptr, list);
    refilter();
}

// Setting the current mode again does nothing. Slots connected directly to sortModeChanged see the
// new mode but run before the refilter.
void ClipboardViewModel::setSortMode(SortMode mode)
{
    if (mode == sortMode_)
        return;
    Q_EMIT objectWillChange();
    sortMode_ = mode;
    Q_EMIT sortModeChanged();
    refilter();
}
