#include "Marbletab/ViewModels/RowFilter.h"

#include "Marbletab/ViewModels/HistoryOrder.h"
#include "Marbletab/ViewModels/QueryTextTest.h"
#include "Platform/ObjectStore/FieldValue.h"

#include <QList>
#include <QSet>

#include <algorithm>
#include <array>
#include <span>
#include <utility>

namespace {

using Entry = HistoryFacts::Entry;
using Rows = RowFilter::Rows;

// Whether an item is still in the store (or demo mode shows items that never were).
bool isLive(const Entry& entry, bool onlyStored)
{
    return !onlyStored || (entry.item->modelContext() && !entry.item->isDeleted());
}

// The content types a filter lets through, as a table by type.
std::array<bool, allContentTypes.size()> admittedTypes(OverlayFilter filter)
{
    std::array<bool, allContentTypes.size()> admitted{};
    for (const ContentType type : allContentTypes)
        admitted[size_t(type)] = OverlayFilters::admits(filter, type);
    return admitted;
}

// One smart list's membership test for a pass: what HistoryFacts remembers or decides at once. A
// list whose items are decided off the main thread leaves out those not known yet.
class MemberTest {
public:
    MemberTest(HistoryFacts& facts, const SmartList& list, const std::optional<QString>& frontmostApp,
               const QDateTime& now, const Calendar& calendar, SmartListMatches* later)
        : facts_(facts), list_(list), frontmostApp_(frontmostApp), now_(now), calendar_(calendar),
          slot_(facts.prepareList(list, frontmostApp, now, calendar)),
          later_(later && slot_ >= 0 && SmartListMatches::decidesOffThread(list) ? later : nullptr)
    {
    }

    bool operator()(quint32 row)
    {
        if (later_)
            return later_->member(facts_, row, slot_, list_).value_or(false);
        return facts_.isMember(row, slot_, list_, frontmostApp_, now_, calendar_);
    }

private:
    HistoryFacts& facts_;
    const SmartList& list_;
    const std::optional<QString>& frontmostApp_;
    const QDateTime& now_;
    const Calendar& calendar_;
    int slot_;
    SmartListMatches* later_;
};

} // namespace

Rows RowFilter::surface(HistoryFacts& facts, bool onlyStored, const SurfaceInputs& in)
{
    const std::span<const Entry> entries = facts.entries();
    const quint32 count = quint32(entries.size());
    const auto admitted = admittedTypes(in.activeFilter);
    Rows kept;
    if (in.smartList) {
        const Calendar calendar = in.dateDetector.calendar();
        MemberTest isMember(facts, *in.smartList, in.frontmostApp, in.now, calendar, in.listMatches);
        for (quint32 row = 0; row < count; ++row)
            if (admitted[size_t(entries[row].type)] && isMember(row))
                kept.push_back(row);
        kept = HistoryOrder::history(std::move(kept), facts, in.sortMode);
    } else if (in.collection) {
        const QList<QUuid> ids = in.collection->itemIDs();
        const QSet<QUuid> members(ids.begin(), ids.end());
        for (quint32 row = 0; row < count; ++row)
            if (admitted[size_t(entries[row].type)] && members.contains(entries[row].id))
                kept.push_back(row);
        kept = HistoryOrder::reservoir(kept, entries, in.now);
    } else {
        for (quint32 row = 0; row < count; ++row)
            if (!entries[row].pinned && admitted[size_t(entries[row].type)])
                kept.push_back(row);
        kept = HistoryOrder::history(std::move(kept), facts, in.sortMode);
    }
    if (onlyStored)
        std::erase_if(kept, [&](quint32 row) { return !isLive(entries[row], true); });
    return kept;
}

std::vector<RowSection> RowFilter::sections(HistoryFacts& facts, bool onlyStored, const SectionInputs& in)
{
    std::span<const Entry> entries = facts.entries();

    // 1. The pool: the items that pass the type filter and match the query, in list order. Which
    //    are pinned is noted on the way, sparing another read of their entries.
    Rows pool;
    pool.reserve(entries.size());
    std::vector<bool> pinned(entries.size());
    {
        Rows open;
        std::optional<QueryTextTest> textTest;
        if (!in.parsed.text.isEmpty())
            textTest.emplace(in.parsed.text, in.dateDetector, in.candidates, in.everyItemSaved, facts, in.verdicts,
                             in.longTexts);
        // Which query tags each tag in use stands for, by the rule of SearchQuery::itemHasAllTags(), as bits;
        // a query of more tags than bits asks the items themselves.
        const QStringList& queryTags = in.parsed.tags;
        const bool tagsByBits = queryTags.size() <= 64;
        const quint64 allQueryTags = queryTags.size() == 64 ? ~quint64(0) : (quint64(1) << queryTags.size()) - 1;
        std::vector<quint64> queryTagsOf;
        if (tagsByBits) {
            for (const QString& tag : facts.tags()) {
                quint64 bits = 0;
                for (qsizetype q = 0; q < queryTags.size(); ++q)
                    if (SearchQuery::itemHasAllTags({tag}, {queryTags[q]}))
                        bits |= quint64(1) << q;
                queryTagsOf.push_back(bits);
            }
        }
        const auto admitted = admittedTypes(in.activeFilter);
        for (quint32 row = 0; row < quint32(entries.size()); ++row) {
            const Entry& entry = entries[row];
            if (!admitted[size_t(entry.type)])
                continue;
            if (!queryTags.isEmpty()) {
                quint64 carried = 0;
                if (tagsByBits)
                    for (const qint32 tag : facts.tagsOf(entry))
                        carried |= queryTagsOf[size_t(tag)];
                if (tagsByBits ? carried != allQueryTags
                               : !SearchQuery::itemHasAllTags(entry.item->tags(), queryTags))
                    continue;
            }
            const auto verdict = textTest ? (*textTest)(row) : QueryTextTest::Verdict::yes;
            if (verdict == QueryTextTest::Verdict::no)
                continue;
            if (verdict == QueryTextTest::Verdict::open)
                open.push_back(row);
            pool.push_back(row);
            pinned[row] = entry.pinned;
        }
        if (!open.empty()) {
            // Drops the open rows that do not hold the text; both lists are in list order.
            const std::vector<bool> holds = textTest->resolve(entries, open);
            size_t next = 0;
            size_t kept = 0;
            for (const quint32 row : pool) {
                if (next < open.size() && open[next] == row) {
                    if (!holds[next++])
                        continue;
                }
                pool[kept++] = row;
            }
            pool.resize(kept);
        }
    }

    // Whether an item is still stored is asked while its section is filled; a section left without
    // items is dropped.
    std::vector<RowSection> sections;
    const auto addSection = [&](QString id, QString title, QString icon, Rows rows) {
        if (onlyStored)
            std::erase_if(rows, [&](quint32 row) { return !isLive(entries[row], true); });
        if (!rows.empty())
            sections.push_back({std::move(id), std::move(title), std::move(icon), std::move(rows)});
    };

    // 2. History: the unsaved matches.
    {
        Rows history;
        history.reserve(pool.size());
        for (const quint32 row : pool)
            if (!pinned[row])
                history.push_back(row);
        if (!history.empty())
            addSection(QStringLiteral("history"), QStringLiteral("History"), QStringLiteral("clock"),
                       HistoryOrder::history(std::move(history), facts, in.sortMode));
    }

    // 3. Groups, in their order: each member is looked up by its id, so a search costs the groups'
    //    sizes rather than the pool's.
    if (!in.collections.empty()) {
        std::vector<bool> pooled(entries.size());
        for (const quint32 row : pool)
            pooled[row] = true;
        for (const auto& collection : in.collections) {
            const auto& group = *collection;
            Rows members;
            for (const QUuid& id : group.itemIDs())
                if (const auto row = facts.positionOf(id); row && pooled[*row])
                    members.push_back(quint32(*row));
            if (members.empty())
                continue;
            // In list order, each once.
            std::sort(members.begin(), members.end());
            members.erase(std::unique(members.begin(), members.end()), members.end());
            const bool isSaved = group.id() == ClipboardCollection::savedGroupID();
            addSection(QStringLiteral("group-") + platform::uuidText(group.id()),
                       isSaved ? QStringLiteral("Saved") : QStringLiteral("Saved \u25B8 ") + group.name(), group.icon(),
                       HistoryOrder::reservoir(members, entries, in.now));
        }
    }

    // 4. Smart lists, in their order; the one following the frontmost application only as the
    //    current surface. Newest copy first, whatever the sort mode.
    const Calendar calendar = in.dateDetector.calendar();
    for (const auto& list : in.smartLists) {
        if (list->followsFrontmostApp() && list->id() != in.activeSmartListID)
            continue;
        MemberTest isMember(facts, *list, in.frontmostApp, in.now, calendar, in.listMatches);
        Rows members;
        for (const quint32 row : pool)
            if (isMember(row))
                members.push_back(row);
        if (members.empty())
            continue;
        addSection(QStringLiteral("list-") + platform::uuidText(list->id()),
                   list->followsFrontmostApp() ? QStringLiteral("Current App")
                                               : QStringLiteral("Smart List \u25B8 ") + list->name(),
                   list->icon(), HistoryOrder::history(std::move(members), facts, SortMode::recency));
    }

    // 5. The current surface's section first.
    QString key = QStringLiteral("history");
    if (in.activeSmartListID)
        key = QStringLiteral("list-") + platform::uuidText(*in.activeSmartListID);
    else if (in.activeCollectionID)
        key = QStringLiteral("group-") + platform::uuidText(*in.activeCollectionID);
    const auto current =
        std::find_if(sections.begin(), sections.end(), [&](const RowSection& section) { return section.id == key; });
    if (current != sections.end())
        std::rotate(sections.begin(), current, current + 1);
    return sections;
}
