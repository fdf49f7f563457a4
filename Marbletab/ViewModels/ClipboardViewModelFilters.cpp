// The orders, the filter pipeline and the sections of an everywhere search.
//
// The pipeline runs on every keystroke over the whole history, so it works on pointers into the
// mirrored list and reads each sort key once per sort; only the published lists hold items.
#include "Marbletab/ViewModels/ClipboardViewModel.h"

#include "Platform/ObjectStore/FieldValue.h"

#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <limits>
#include <numeric>

namespace {

using ItemPtr = ClipboardViewModel::ItemPtr;
using ItemList = ClipboardViewModel::ItemList;
using DateRange = ClipboardViewModel::DateRange;
// Rows of one pass: pointers into a list that outlives the pass.
using Rows = std::vector<const ItemPtr*>;

constexpr qint64 neverUsed = std::numeric_limits<qint64>::min();

struct UseKey {
    qint64 timestamp;
    qint64 lastUsed; // neverUsed when absent
};

UseKey useKey(const ClipboardItem& item)
{
    const auto lastUsed = item.lastUsedAt();
    return {item.timestamp().toMSecsSinceEpoch(), lastUsed ? lastUsed->toMSecsSinceEpoch() : neverUsed};
}

// Later use first, used before never used, then later copy first.
bool usedBefore(const UseKey& a, const UseKey& b)
{
    if (a.lastUsed != b.lastUsed)
        return a.lastUsed > b.lastUsed;
    return a.timestamp > b.timestamp;
}

// A stable sort by keys read once per row; rows already in order come back as they are.
template <class Key, class Before>
Rows stableSorted(Rows rows, const std::vector<Key>& keys, Before before)
{
    bool ordered = true;
    for (size_t i = 1; i < keys.size() && ordered; ++i)
        ordered = !before(keys[i], keys[i - 1]);
    if (ordered)
        return rows;
    std::vector<quint32> order(rows.size());
    std::iota(order.begin(), order.end(), 0u);
    std::stable_sort(order.begin(), order.end(), [&](quint32 a, quint32 b) { return before(keys[a], keys[b]); });
    Rows sorted;
    sorted.reserve(rows.size());
    for (const quint32 index : order)
        sorted.push_back(rows[index]);
    return sorted;
}

Rows historyOrder(Rows rows, SortMode mode)
{
    std::vector<UseKey> keys;
    keys.reserve(rows.size());
    if (mode == SortMode::mru) {
        for (const ItemPtr* row : rows)
            keys.push_back(useKey(**row));
        return stableSorted(std::move(rows), keys, usedBefore);
    }
    for (const ItemPtr* row : rows)
        keys.push_back({(*row)->timestamp().toMSecsSinceEpoch(), neverUsed});
    return stableSorted(std::move(rows), keys, [](const UseKey& a, const UseKey& b) { return a.timestamp > b.timestamp; });
}

Rows reservoirOrder(Rows rows, const QDateTime& asOf)
{
    struct ScoreKey {
        double score;
        UseKey use;
    };
    std::vector<ScoreKey> keys;
    keys.reserve(rows.size());
    for (const ItemPtr* row : rows)
        keys.push_back({(*row)->mostUsedScore(asOf), useKey(**row)});
    return stableSorted(std::move(rows), keys, [](const ScoreKey& a, const ScoreKey& b) {
        if (a.score != b.score)
            return a.score > b.score;
        return usedBefore(a.use, b.use);
    });
}

Rows rowsOf(const ItemList& items)
{
    Rows rows;
    rows.reserve(items.size());
    for (const auto& item : items)
        rows.push_back(&item);
    return rows;
}

ItemList itemsOf(const Rows& rows)
{
    ItemList items;
    items.reserve(rows.size());
    for (const ItemPtr* row : rows)
        items.push_back(*row);
    return items;
}

const QSet<ContentType>* bucketFor(OverlayFilter filter)
{
    const auto& buckets = OverlayFilters::buckets();
    const auto bucket = buckets.constFind(filter);
    return bucket == buckets.constEnd() ? nullptr : &*bucket;
}

// The free-text test of a query, prepared once per pass: which type labels hold the text, the
// date range, and the candidates that may hold it in their own texts.
class TextTest {
public:
    TextTest(const QString& text, const DatePhraseDetector& detector, const ClipboardViewModel::SearchCandidates& candidates)
        : text_(text), range_(ClipboardViewModel::searchDateRange(text, detector))
    {
        for (const ContentType type : allContentTypes)
            labelHolds_[static_cast<size_t>(type)] = label(type).contains(text, Qt::CaseInsensitive);
        if (candidates)
            candidates_ = candidates(text);
    }

    // The same answer as itemMatchesQuery(), with the cheap fields first and an item's own texts
    // read only when it is a candidate.
    bool operator()(const ClipboardItem& item) const
    {
        if (labelHolds_[static_cast<size_t>(item.contentType())])
            return true;
        if (!candidates_ || candidates_->contains(item.id())) {
            const QStringList tags = item.tags();
            for (const QString& tag : tags)
                if (holds(tag))
                    return true;
            if (holds(item.sourceApp()) || holds(item.notes()) || holds(item.content()))
                return true;
        }
        return range_ && range_->contains(item.timestamp());
    }

private:
    bool holds(const QString& text) const { return text.contains(text_, Qt::CaseInsensitive); }
    bool holds(const std::optional<QString>& text) const { return text && holds(*text); }

    const QString& text_;
    std::optional<DateRange> range_;
    std::array<bool, allContentTypes.size()> labelHolds_{};
    std::optional<QSet<QUuid>> candidates_;
};

struct SectionInputs {
    const std::vector<std::shared_ptr<ClipboardCollection>>& collections;
    const std::vector<std::shared_ptr<SmartList>>& smartLists;
    const ClipboardViewModel::ParsedQuery& parsed;
    OverlayFilter activeFilter;
    const std::optional<QString>& frontmostApp;
    SortMode sortMode;
    const std::optional<QUuid>& activeCollectionID;
    const std::optional<QUuid>& activeSmartListID;
    const QDateTime& now;
    const DatePhraseDetector& dateDetector;
    const ClipboardViewModel::SearchCandidates& candidates;
};

std::vector<SearchSection> buildSections(const Rows& items, const SectionInputs& in)
{
    // 1. The pool: the items that match the query and pass the type filter, in list order.
    Rows pool;
    {
        std::optional<TextTest> textTest;
        if (!in.parsed.text.isEmpty())
            textTest.emplace(in.parsed.text, in.dateDetector, in.candidates);
        const QSet<ContentType>* bucket = bucketFor(in.activeFilter);
        for (const ItemPtr* row : items) {
            const ClipboardItem& item = **row;
            if (bucket && !bucket->contains(item.contentType()))
                continue;
            if (!in.parsed.tags.isEmpty() && !ClipboardViewModel::itemMatchesAllTags(item.tags(), in.parsed.tags))
                continue;
            if (textTest && !(*textTest)(item))
                continue;
            pool.push_back(row);
        }
    }

    std::vector<SearchSection> sections;
    const auto addSection = [&](QString id, QString title, QString icon, const Rows& rows) {
        sections.push_back({std::move(id), std::move(title), std::move(icon), itemsOf(rows)});
    };

    // 2. History: the unsaved matches.
    {
        Rows history;
        for (const ItemPtr* row : pool)
            if (!(*row)->isPinned())
                history.push_back(row);
        if (!history.empty())
            addSection(QStringLiteral("history"), QStringLiteral("History"), QStringLiteral("clock"),
                       historyOrder(std::move(history), in.sortMode));
    }

    // 3. Groups, in their order: one lookup per pool item in a map of every group's members.
    if (!in.collections.empty()) {
        QHash<QUuid, QVarLengthArray<int, 2>> groupsOf;
        for (int g = 0; g < int(in.collections.size()); ++g) {
            for (const QUuid& id : in.collections[size_t(g)]->itemIDs()) {
                auto& groups = groupsOf[id];
                if (groups.isEmpty() || groups.last() != g)
                    groups.append(g);
            }
        }
        std::vector<Rows> members(in.collections.size());
        if (!groupsOf.isEmpty()) {
            for (const ItemPtr* row : pool) {
                const auto found = groupsOf.constFind((*row)->id());
                if (found != groupsOf.constEnd())
                    for (const int g : *found)
                        members[size_t(g)].push_back(row);
            }
        }
        for (size_t g = 0; g < in.collections.size(); ++g) {
            if (members[g].empty())
                continue;
            const auto& group = *in.collections[g];
            const bool isSaved = group.id() == ClipboardCollection::savedGroupID();
            addSection(QStringLiteral("group-") + platform::uuidText(group.id()),
                       isSaved ? QStringLiteral("Saved") : QStringLiteral("Saved \u25B8 ") + group.name(), group.icon(),
                       reservoirOrder(std::move(members[g]), in.now));
        }
    }

    // 4. Smart lists, in their order; the one following the frontmost application only as the
    //    current surface.
    const Calendar calendar = in.dateDetector.calendar();
    for (const auto& list : in.smartLists) {
        if (list->followsFrontmostApp() && list->id() != in.activeSmartListID)
            continue;
        Rows members;
        for (const ItemPtr* row : pool)
            if (list->matches(**row, in.frontmostApp, in.now, calendar))
                members.push_back(row);
        if (members.empty())
            continue;
        addSection(QStringLiteral("list-") + platform::uuidText(list->id()),
                   list->followsFrontmostApp() ? QStringLiteral("Current App")
                                               : QStringLiteral("Smart List \u25B8 ") + list->name(),
                   list->icon(), historyOrder(std::move(members), SortMode::recency));
    }

    // 5. The current surface's section first.
    QString key = QStringLiteral("history");
    if (in.activeSmartListID)
        key = QStringLiteral("list-") + platform::uuidText(*in.activeSmartListID);
    else if (in.activeCollectionID)
        key = QStringLiteral("group-") + platform::uuidText(*in.activeCollectionID);
    const auto current = std::find_if(sections.begin(), sections.end(),
                                      [&](const SearchSection& section) { return section.id == key; });
    if (current != sections.end())
        std::rotate(sections.begin(), current, current + 1);
    return sections;
}

} // namespace

ClipboardViewModel::ItemList ClipboardViewModel::sortedForHistory(const ItemList& items, SortMode mode)
{
    return itemsOf(historyOrder(rowsOf(items), mode));
}

ClipboardViewModel::ItemList ClipboardViewModel::sortedForReservoir(const ItemList& items, const QDateTime& asOf)
{
    return itemsOf(reservoirOrder(rowsOf(items), asOf));
}

std::vector<SearchSection> ClipboardViewModel::crossRoomSections(
    const ItemList& items, const CollectionList& collections, const SmartListList& smartLists,
    const ParsedQuery& parsed, OverlayFilter activeFilter, const std::optional<QString>& frontmostApp,
    SortMode sortMode, const std::optional<QUuid>& activeCollectionID, const std::optional<QUuid>& activeSmartListID,
    const QDateTime& now, const DatePhraseDetector& dateDetector, const SearchCandidates& candidates)
{
    return buildSections(rowsOf(items), {collections, smartLists, parsed, activeFilter, frontmostApp, sortMode,
                                         activeCollectionID, activeSmartListID, now, dateDetector, candidates});
}

void ClipboardViewModel::applyFilters()
{
    // Callers outside may have changed items in place (an edit sheet): cached lists start over.
    invalidateCaches();
    refilter();
}

void ClipboardViewModel::refilter()
{
    const bool demo = d_.isDemoActive();
    Rows live;
    live.reserve(items_.size());
    for (const auto& item : items_)
        if (demo || (item->modelContext() && !item->isDeleted()))
            live.push_back(&item);

    const ParsedQuery parsed = parseQuery(searchQuery_);
    const QDateTime now = d_.now();

    if (parsed.isEmpty()) {
        Q_EMIT objectWillChange();
        isSearchActive_ = false;
        Q_EMIT objectWillChange();
        didWidenSearch_ = false;
        Q_EMIT objectWillChange();
        searchSections_.clear();

        Rows kept;
        const QSet<ContentType>* bucket = bucketFor(activeFilter_);
        const auto passesType = [&](const ClipboardItem& item) {
            return !bucket || bucket->contains(item.contentType());
        };
        if (selectedSmartList_) {
            const Calendar calendar = d_.dateDetector->calendar();
            for (const ItemPtr* row : live)
                if (passesType(**row) && selectedSmartList_->matches(**row, frontmostAppContext_, now, calendar))
                    kept.push_back(row);
        } else if (selectedCollection_) {
            const QList<QUuid> ids = selectedCollection_->itemIDs();
            const QSet<QUuid> members(ids.begin(), ids.end());
            for (const ItemPtr* row : live)
                if (members.contains((*row)->id()) && passesType(**row))
                    kept.push_back(row);
        } else {
            for (const ItemPtr* row : live)
                if (!(*row)->isPinned() && passesType(**row))
                    kept.push_back(row);
        }
        kept = selectedCollection_ && !selectedSmartList_ ? reservoirOrder(std::move(kept), now)
                                                           : historyOrder(std::move(kept), sortMode_);
        Q_EMIT objectWillChange();
        filteredItems_ = itemsOf(kept);
        Q_EMIT filteredItemsChanged();
        return;
    }

    const std::optional<QUuid> collectionID =
        selectedCollection_ ? std::optional<QUuid>(selectedCollection_->id()) : std::nullopt;
    const std::optional<QUuid> smartListID =
        selectedSmartList_ ? std::optional<QUuid>(selectedSmartList_->id()) : std::nullopt;
    std::vector<SearchSection> sections =
        buildSections(live, {collections_, smartLists_, parsed, activeFilter_, frontmostAppContext_, sortMode_,
                             collectionID, smartListID, now, *d_.dateDetector, d_.searchCandidates});

    Q_EMIT objectWillChange();
    isSearchActive_ = true;
    Q_EMIT objectWillChange();
    didWidenSearch_ = true;
    Q_EMIT objectWillChange();
    searchSections_ = std::move(sections);
    size_t total = 0;
    for (const auto& section : searchSections_)
        total += section.items.size();
    ItemList rows;
    rows.reserve(total);
    for (const auto& section : searchSections_)
        rows.insert(rows.end(), section.items.begin(), section.items.end());
    Q_EMIT objectWillChange();
    filteredItems_ = std::move(rows);
    Q_EMIT filteredItemsChanged();
}
