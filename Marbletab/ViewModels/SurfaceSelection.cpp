/*
 * Holds the current selection and turns it into the items, count and name to show, all read from
 * the history mirror. The item list and the unsaved count are cached separately, each under the
 * mirror revision it was built from. The settings side works on stored ids: the remember methods
 * write them, and the getters look them up again among the mirrored groups and smart lists, so an
 * id whose group or list has gone yields null or the History.
 */
#include "Marbletab/ViewModels/SurfaceSelection.h"

#include "Platform/ObjectStore/FieldValue.h"
#include "Platform/UserDefaults.h"

#include <QSet>

#include <algorithm>

namespace {

// The first key holds the surface to show again; the other two hold the last group and the last
// smart list, and they keep their values when the first goes back to the History.
const QString surfaceKey = QStringLiteral("lastOpenedSurfaceID");
const QString groupKey = QStringLiteral("lastOpenedGroupID");
const QString smartListKey = QStringLiteral("lastOpenedSmartListID");
const QString historyValue = QStringLiteral("history");
// Tells a smart list's id from a group's, which is stored bare under the same key.
const QString smartListPrefix = QStringLiteral("smartList:");

// Only the canonical 36-character form, in either letter case (QUuid alone also takes braces).
std::optional<QUuid> parseUuid(QStringView text)
{
    if (text.size() != 36)
        return std::nullopt;
    const QUuid uuid = QUuid::fromString(text);
    // A failed parse also gives a null id, so a null result counts only when the text itself
    // spells out the null id.
    if (uuid.isNull() && text != QLatin1String("00000000-0000-0000-0000-000000000000"))
        return std::nullopt;
    return uuid;
}

// Linear search by id, returning a copy of the list's pointer, or null when none matches. Entries
// are dereferenced unchecked, so the list must hold no null pointers.
template <class List>
typename List::value_type firstWithID(const List& list, const QUuid& id)
{
    for (const auto& entry : list)
        if (entry->id() == id)
            return entry;
    return nullptr;
}

} // namespace

SurfaceSelection::SurfaceSelection(HistoryMirror& history, platform::UserDefaults* settings)
    : history_(history), settings_(settings)
{
}

void SurfaceSelection::select(const CollectionPtr& collection, const SmartListPtr& list)
{
    collection_ = collection;
    smartList_ = list;
}

bool SurfaceSelection::collectionGone() const
{
    return collection_ && !firstWithID(history_.collections(), collection_->id());
}

bool SurfaceSelection::smartListGone() const
{
    return smartList_ && !firstWithID(history_.smartLists(), smartList_->id());
}

void SurfaceSelection::setFrontmostApp(const std::optional<QString>& name, const std::optional<QIcon>& icon)
{
    frontmostApp_ = name;
    frontmostAppIcon_ = icon;
}

// The returned reference is to the cache, which a later call refills once the mirror's revision
// has moved on; copy it to keep it longer.
const SurfaceSelection::ItemList& SurfaceSelection::items() const
{
    if (itemsRevision_ == history_.revision())
        return items_;
    items_.clear();
    if (collection_) {
        const QList<QUuid> ids = collection_->itemIDs();
        // Walking the history and testing against a set keeps history order, whatever order the
        // group stores its ids in. An id with no item in the history is dropped.
        const QSet<QUuid> members(ids.begin(), ids.end());
        for (const auto& item : history_.items())
            if (members.contains(item->id()))
                items_.push_back(item);
    } else {
        for (const auto& item : history_.items())
            if (!item->isPinned())
                items_.push_back(item);
    }
    itemsRevision_ = history_.revision();
    return items_;
}

int SurfaceSelection::count() const
{
    // A group's count comes from the list itself, as does the History's when the list is already
    // built for this revision. Otherwise the unpinned facts are counted: of 5 entries with 2
    // pinned, the count is 3.
    if (collection_ || itemsRevision_ == history_.revision())
        return int(items().size());
    // The History's count after every capture, from the packed facts: listing the unsaved items
    // would cost a reference count for each.
    if (countRevision_ != history_.revision()) {
        const std::span<const HistoryFacts::Entry> entries = history_.facts().entries();
        count_ = int(std::count_if(entries.begin(), entries.end(),
                                   [](const HistoryFacts::Entry& entry) { return !entry.pinned; }));
        countRevision_ = history_.revision();
    }
    return count_;
}

QString SurfaceSelection::name() const
{
    return collection_ ? collection_->name() : QStringLiteral("History");
}

SurfaceSelection::CollectionPtr SurfaceSelection::lastUsedReservoir() const
{
    // A missing setting becomes an empty string, which fails the length check and ends as null.
    const auto id = parseUuid(settings_->string(groupKey).value_or(QString()));
    return id ? firstWithID(history_.collections(), *id) : nullptr;
}

SurfaceSelection::SmartListPtr SurfaceSelection::lastOpenedSmartList() const
{
    const auto id = parseUuid(settings_->string(smartListKey).value_or(QString()));
    if (!id)
        return nullptr;
    // A list that follows the frontmost application is passed over even if its id is the stored
    // one, matching rememberSmartList(), which does not store such an id under this key.
    for (const auto& list : history_.smartLists())
        if (list->id() == *id && !list->followsFrontmostApp())
            return list;
    return nullptr;
}

// Reads the stored text in order: absent or "history", then the smart list prefix, then a bare
// group id. Text that does not parse, or names something no longer mirrored, gives the default
// value, the History.
PersistedSurface SurfaceSelection::persisted() const
{
    const auto stored = settings_->string(surfaceKey);
    if (!stored || *stored == historyValue)
        return {};
    if (stored->startsWith(smartListPrefix)) {
        const auto id = parseUuid(QStringView(*stored).mid(smartListPrefix.size()));
        if (const auto list = id ? firstWithID(history_.smartLists(), *id) : nullptr)
            return {PersistedSurfaceKind::smartList, nullptr, list};
        return {};
    }
    const auto id = parseUuid(*stored);
    const auto group = id ? firstWithID(history_.collections(), *id) : nullptr;
    if (!group)
        return {};
    const bool isSaved = group->id() == ClipboardCollection::savedGroupID();
    return {isSaved ? PersistedSurfaceKind::saved : PersistedSurfaceKind::group, group, nullptr};
}

void SurfaceSelection::rememberGroup(const CollectionPtr& collection)
{
    if (!collection) {
        // The last group's own key is left alone, so lastUsedReservoir() still finds it after a
        // return to the History.
        settings_->set(surfaceKey, historyValue);
        return;
    }
    const QString id = platform::uuidText(collection->id());
    settings_->set(surfaceKey, id);
    settings_->set(groupKey, id);
}

void SurfaceSelection::rememberSmartList(const SmartListPtr& list)
{
    if (!list) {
        settings_->set(surfaceKey, historyValue);
        return;
    }
    settings_->set(surfaceKey, QString(smartListPrefix + platform::uuidText(list->id())));
    if (!list->followsFrontmostApp())
        settings_->set(smartListKey, platform::uuidText(list->id()));
}
