// The orders, the filter pipeline and the sections of an everywhere search.
//
// The pipeline runs on every keystroke over the whole history. It works on positions in the
// mirrored list and reads what it needs of each item from HistoryFacts, one packed entry per item;
// an item's texts are read only for the text test, its content last. Only the published lists
// hold items.
#include "Marbletab/ViewModels/ClipboardViewModel.h"

#include "Marbletab/Persistence/StorageManager.h"
#include "Marbletab/Utilities/TextSketch.h"
#include "Marbletab/Utilities/TextUtilities.h"
#include "Platform/ObjectStore/FieldValue.h"

#include <algorithm>
#include <array>
#include <numeric>
#include <span>
#include <utility>

namespace {

using ItemPtr = ClipboardViewModel::ItemPtr;
using ItemList = ClipboardViewModel::ItemList;
using DateRange = ClipboardViewModel::DateRange;
using Entry = HistoryFacts::Entry;
// Rows of one pass: positions in the item list and in its facts.
using Rows = std::vector<quint32>;

// Later use first, used before never used, then later copy first.
bool usedBefore(const Entry& a, const Entry& b)
{
    if (a.lastUsed != b.lastUsed)
        return a.lastUsed > b.lastUsed;
    return a.timestamp > b.timestamp;
}

// A stable sort; a list already in order comes back untouched.
template <class T, class Before>
std::vector<T> stableSorted(std::vector<T> values, Before before)
{
    for (size_t i = 1; i < values.size(); ++i) {
        if (before(values[i], values[i - 1])) {
            std::stable_sort(values.begin(), values.end(), before);
            break;
        }
    }
    return values;
}

Rows historyOrder(Rows rows, std::span<const Entry> facts, SortMode mode)
{
    if (mode == SortMode::mru)
        return stableSorted(std::move(rows), [&](quint32 a, quint32 b) { return usedBefore(facts[a], facts[b]); });
    return stableSorted(std::move(rows), [&](quint32 a, quint32 b) { return facts[a].timestamp > facts[b].timestamp; });
}

Rows reservoirOrder(const Rows& rows, std::span<const Entry> facts, const QDateTime& asOf)
{
    // Each score once per sort.
    const qint64 asOfMSecs = asOf.toMSecsSinceEpoch();
    std::vector<std::pair<double, quint32>> scored;
    scored.reserve(rows.size());
    for (const quint32 row : rows) {
        const Entry& entry = facts[row];
        const auto lastUsed = entry.lastUsed == HistoryFacts::neverUsed ? std::nullopt : std::optional(entry.lastUsed);
        scored.emplace_back(ClipboardItem::mostUsedScore(entry.useCount, lastUsed, asOfMSecs), row);
    }
    scored = stableSorted(std::move(scored), [&](const auto& a, const auto& b) {
        if (a.first != b.first)
            return a.first > b.first;
        return usedBefore(facts[a.second], facts[b.second]);
    });
    Rows sorted;
    sorted.reserve(scored.size());
    for (const auto& [score, row] : scored)
        sorted.push_back(row);
    return sorted;
}

Rows allRows(size_t count)
{
    Rows rows(count);
    std::iota(rows.begin(), rows.end(), 0u);
    return rows;
}

ItemList itemsAt(const ItemList& items, const Rows& rows)
{
    ItemList picked;
    picked.reserve(rows.size());
    for (const quint32 row : rows)
        picked.push_back(items[row]);
    return picked;
}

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

// The free-text test of a query, prepared once per pass. The same answer as itemMatchesQuery():
// the type label, the source application and tags first (from tables of the distinct names), then
// content and notes, decided from the item's sketch where it can be, then the date range. Items
// the sketch leaves open are decided together by resolve(): a saved item by the index's answer,
// any other by the rule on its texts.
class TextTest {
public:
    enum class Verdict : quint8 { no, yes, open };

    // `everyItemSaved`: no item tested has unsaved changes, so none needs asking (a pointer chase
    // per item). `verdicts`, when given, holds what the last search ruled out and gets what this
    // one rules out. `longTexts`, when given, answers for the long texts, which are then never
    // read here; without it they are read like any other.
    TextTest(const QString& text, const DatePhraseDetector& detector,
             const ClipboardViewModel::SearchCandidates& candidates, bool everyItemSaved, const HistoryFacts& facts,
             HistoryFacts::TextVerdicts* verdicts, LongTextMatches* longTexts)
        : text_(text), facts_(facts), candidates_(candidates), everyItemSaved_(everyItemSaved), longTexts_(longTexts)
    {
        for (const ContentType type : allContentTypes)
            labelHolds_[size_t(type)] = containsIgnoringCase(label(type), text);
        for (const QString& app : facts.apps())
            appHolds_.push_back(containsIgnoringCase(app, text));
        for (const QString& tag : facts.tags())
            tagHolds_.push_back(containsIgnoringCase(tag, text));
        if (const auto range = ClipboardViewModel::searchDateRange(text, detector))
            range_ = std::make_pair(range->start.toMSecsSinceEpoch(), range->end.toMSecsSinceEpoch());
        if (QtPrivate::isAscii(text))
            asciiNeedle_ = text.toLatin1().toLower();
        sketchUsable_ = TextSketch::isUsable(text);
        if (sketchUsable_) {
            sketch_ = TextSketch::of(text);
            sketchDecides_ = TextSketch::decidesAlone(text);
        }
        if (verdicts) {
            // A text holding this one holds the last one: what did not hold that cannot hold this.
            if (verdicts->revision == facts.revision() && !verdicts->text.isEmpty() && sketchUsable_
                && TextSketch::isUsable(verdicts->text) && containsIgnoringCase(text, verdicts->text))
                ruledOutBefore_ = std::move(verdicts->ruledOut);
            verdicts->text = text;
            verdicts->revision = facts.revision();
            verdicts->ruledOut.assign(facts.entries().size(), false);
            ruledOut_ = &verdicts->ruledOut;
        }
    }

    Verdict operator()(quint32 row) const
    {
        const Entry& entry = facts_.entries()[row];
        if (labelHolds_[size_t(entry.type)] || (entry.app >= 0 && appHolds_[size_t(entry.app)]))
            return Verdict::yes;
        for (const qint32 tag : facts_.tagsOf(entry))
            if (tagHolds_[size_t(tag)])
                return Verdict::yes;
        const Verdict other = otherTexts(row, entry);
        if (other == Verdict::no && ruledOut_)
            (*ruledOut_)[row] = true;
        if (other == Verdict::yes || inRange(entry))
            return Verdict::yes;
        return other;
    }

    // Whether the content or notes of each open entry hold the text: one answer of the index for
    // the saved ones it is asked about, the rule for the others.
    std::vector<bool> resolve(std::span<const Entry> entries, const Rows& open) const
    {
        // The rule decodes a resident text at about a third of a microsecond; the index answers a
        // needle in a few milliseconds, or a few rows one by one, and is the only cheap way to a
        // long text kept in the store. Short ASCII texts are read for an ASCII needle in the bytes
        // of the items' loaded rows, some tens of nanoseconds a row, unless so many other rows
        // stay open that the index's whole list is read anyway: that answers every row.
        constexpr size_t ruleLimit = 4000;
        constexpr size_t probeLimit = 64;
        enum InPlace : quint8 { undecided, absent, held };
        std::vector<quint8> inPlace(open.size(), undecided);
        if (!asciiNeedle_.isEmpty()) {
            size_t residentElsewhere = 0;
            size_t storedElsewhere = 0;
            for (const quint32 row : open)
                if (const Entry& entry = entries[row]; !entry.shortAsciiTexts)
                    (entry.sketchHasWholeContent ? residentElsewhere : storedElsewhere) += 1;
            if (residentElsewhere <= ruleLimit && storedElsewhere <= probeLimit) {
                for (size_t i = 0; i < open.size(); ++i) {
                    const Entry& entry = entries[open[i]];
                    if (!entry.shortAsciiTexts)
                        continue;
                    if (const std::optional<bool> holds = ruleInPlace(entry))
                        inPlace[i] = *holds ? held : absent;
                }
            }
        }
        std::vector<quint8> answerable(open.size());
        size_t resident = 0;
        size_t stored = 0;
        bool askForAll = false;
        for (size_t i = 0; i < open.size(); ++i) {
            const Entry& entry = entries[open[i]];
            if (inPlace[i] != undecided || !candidates_ || entry.row <= 0
                || (!everyItemSaved_ && entry.item->hasUnsavedChanges()))
                continue;
            // Once the whole list is asked for, where a text is kept no longer matters.
            if (askForAll) {
                answerable[i] = 1;
                continue;
            }
            answerable[i] = entry.item->isContentResident() ? 1 : 2;
            (answerable[i] == 1 ? resident : stored) += 1;
            askForAll = resident > ruleLimit || stored > probeLimit;
        }
        // Only rows probed one by one are named to the index.
        std::vector<qint64> probed;
        bool anyAsked = false;
        for (size_t i = 0; i < open.size(); ++i) {
            if (askForAll ? answerable[i] != 0 : answerable[i] == 2) {
                anyAsked = true;
                if (!askForAll)
                    probed.push_back(entries[open[i]].row);
            } else {
                answerable[i] = 0;
            }
        }
        std::sort(probed.begin(), probed.end());
        std::optional<platform::RowSet> answer;
        // Rows the index leaves to a search of their whole texts.
        std::vector<qint64> unsearched;
        if (anyAsked)
            answer = candidates_(text_, probed, longTexts_ ? &unsearched : nullptr);
        std::sort(unsearched.begin(), unsearched.end());
        std::vector<bool> found(open.size());
        for (size_t i = 0; i < open.size(); ++i) {
            const Entry& entry = entries[open[i]];
            std::optional<bool> holds;
            if (inPlace[i] != undecided)
                holds = inPlace[i] == held;
            else if (answer && answerable[i])
                holds = std::binary_search(unsearched.begin(), unsearched.end(), entry.row) ? longTextHolds(entry)
                                                                                             : answer->contains(entry.row);
            else
                holds = longTexts_ && isLong(entry) ? longTextHolds(entry) : ruleHolds(entry);
            // A long text not searched yet is left out until its answer comes, and not ruled out.
            found[i] = holds.value_or(false);
            if (holds == false && ruledOut_)
                (*ruledOut_)[open[i]] = true;
        }
        return found;
    }

private:
    // The longest content read on a keystroke: a longer one is searched off the main thread.
    // Reading one costs up to about a millisecond.
    static constexpr qsizetype longTextBound = 64 * 1024;

    bool holds(const QString& text) const { return containsIgnoringCase(text, text_); }
    bool isLong(const Entry& entry) const { return entry.item->contentLength() > longTextBound; }
    // An item whose content is searched off the main thread: its notes here, its content by the
    // answer found there, nullopt while that is still to come. A content only in memory (not
    // saved yet, or not let go since) is searched there too.
    std::optional<bool> longTextHolds(const Entry& entry) const
    {
        const ClipboardItem& item = *entry.item;
        if (entry.hasNotes && holds(item.notes().value_or(QString())))
            return true;
        const std::optional<bool> answer = longTexts_->answer(entry.id, item.revision());
        if (answer)
            return answer;
        if (item.isContentResident())
            longTexts_->need(entry.id, item.revision(), entry.row, item.content());
        else if (const qint64 row = item.persistentModelID().rowID; row > 0)
            longTexts_->need(entry.id, item.revision(), row);
        else
            return ruleHolds(entry);
        return std::nullopt;
    }
    bool ruleHolds(const Entry& entry) const
    {
        const ClipboardItem& item = *entry.item;
        return (entry.hasNotes && holds(item.notes().value_or(QString()))) || holds(item.content());
    }
    // The rule on the bytes of the item's loaded row, for an ASCII needle; nullopt when a text is
    // not there to be read (the row was written since), or is not decided there.
    std::optional<bool> ruleInPlace(const Entry& entry) const
    {
        const ClipboardItem& item = *entry.item;
        const std::optional<QByteArrayView> content = item.packedText(ClipboardItem::Fields::content.index);
        if (!content)
            return std::nullopt;
        const std::optional<bool> inContent = containsAsciiIgnoringCase(*content, asciiNeedle_);
        if (inContent == true || !entry.hasNotes)
            return inContent;
        const std::optional<QByteArrayView> notes = item.packedText(ClipboardItem::Fields::notes.index);
        if (!notes)
            return std::nullopt;
        const std::optional<bool> inNotes = containsAsciiIgnoringCase(*notes, asciiNeedle_);
        if (inNotes == true)
            return true;
        return inContent.has_value() && inNotes.has_value() ? std::optional(false) : std::nullopt;
    }
    bool inRange(const Entry& entry) const
    {
        return range_ && range_->first <= entry.timestamp && entry.timestamp < range_->second;
    }

    // Notes and content from the sketch: a text without one of the needle's units or pairs does
    // not hold it; a letter or digit is held when its bit is set (a long content's head is a
    // part of it).
    Verdict otherTexts(quint32 row, const Entry& entry) const
    {
        if (!sketchUsable_)
            return Verdict::open;
        if (!ruledOutBefore_.empty() && ruledOutBefore_[row])
            return Verdict::no;
        const bool may = entry.sketch.mayContain(sketch_);
        if (may && sketchDecides_)
            return Verdict::yes;
        if (!may && entry.sketchHasWholeContent)
            return Verdict::no;
        return Verdict::open;
    }

    const QString& text_;
    const HistoryFacts& facts_;
    const ClipboardViewModel::SearchCandidates& candidates_;
    bool everyItemSaved_;
    std::array<bool, allContentTypes.size()> labelHolds_{};
    std::vector<bool> appHolds_;
    std::vector<bool> tagHolds_;
    std::optional<std::pair<qint64, qint64>> range_;
    // The needle in lower case when it is ASCII, for ruleInPlace().
    QByteArray asciiNeedle_;
    bool sketchUsable_ = false;
    bool sketchDecides_ = false;
    TextSketch sketch_;
    std::vector<bool> ruledOutBefore_;
    std::vector<bool>* ruledOut_ = nullptr;
    LongTextMatches* longTexts_;
};

using RowSection = ClipboardViewModel::RowSection;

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
    bool everyItemSaved;
    HistoryFacts::TextVerdicts* verdicts = nullptr;
    LongTextMatches* longTexts = nullptr;
};

// The sections of the live items described by `facts` for a query, as their rows, the current
// surface's section first.
std::vector<RowSection> buildSections(HistoryFacts& facts, bool onlyStored, const SectionInputs& in)
{
    std::span<const Entry> entries = facts.entries();

    // 1. The pool: the items that pass the type filter and match the query, in list order.
    Rows pool;
    pool.reserve(entries.size());
    {
        Rows open;
        std::optional<TextTest> textTest;
        if (!in.parsed.text.isEmpty())
            textTest.emplace(in.parsed.text, in.dateDetector, in.candidates, in.everyItemSaved, facts, in.verdicts,
                             in.longTexts);
        // Which query tags each tag in use stands for, by the rule of itemMatchesAllTags(), as bits;
        // a query of more tags than bits asks the items themselves.
        const QStringList& queryTags = in.parsed.tags;
        const bool tagsByBits = queryTags.size() <= 64;
        const quint64 allQueryTags = queryTags.size() == 64 ? ~quint64(0) : (quint64(1) << queryTags.size()) - 1;
        std::vector<quint64> queryTagsOf;
        if (tagsByBits) {
            for (const QString& tag : facts.tags()) {
                quint64 bits = 0;
                for (qsizetype q = 0; q < queryTags.size(); ++q)
                    if (ClipboardViewModel::itemMatchesAllTags({tag}, {queryTags[q]}))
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
                               : !ClipboardViewModel::itemMatchesAllTags(entry.item->tags(), queryTags))
                    continue;
            }
            const auto verdict = textTest ? (*textTest)(row) : TextTest::Verdict::yes;
            if (verdict == TextTest::Verdict::no)
                continue;
            if (verdict == TextTest::Verdict::open)
                open.push_back(row);
            pool.push_back(row);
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
            if (!entries[row].pinned)
                history.push_back(row);
        if (!history.empty())
            addSection(QStringLiteral("history"), QStringLiteral("History"), QStringLiteral("clock"),
                       historyOrder(std::move(history), entries, in.sortMode));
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
                       reservoirOrder(members, entries, in.now));
        }
    }

    // 4. Smart lists, in their order; the one following the frontmost application only as the
    //    current surface. Newest copy first, whatever the sort mode.
    const Calendar calendar = in.dateDetector.calendar();
    for (const auto& list : in.smartLists) {
        if (list->followsFrontmostApp() && list->id() != in.activeSmartListID)
            continue;
        const int slot = facts.prepareList(*list, in.frontmostApp, in.now, calendar);
        Rows members;
        for (const quint32 row : pool)
            if (facts.isMember(row, slot, *list, in.frontmostApp, in.now, calendar))
                members.push_back(row);
        if (members.empty())
            continue;
        addSection(QStringLiteral("list-") + platform::uuidText(list->id()),
                   list->followsFrontmostApp() ? QStringLiteral("Current App")
                                               : QStringLiteral("Smart List \u25B8 ") + list->name(),
                   list->icon(), historyOrder(std::move(members), entries, SortMode::recency));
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

size_t rowCount(const std::vector<RowSection>& sections)
{
    return std::accumulate(sections.begin(), sections.end(), size_t(0),
                           [](size_t sum, const RowSection& section) { return sum + section.rows.size(); });
}

// Whether two lists of sections list the same rows in the same order, however sectioned.
bool listSameRows(const std::vector<RowSection>& a, const std::vector<RowSection>& b)
{
    if (rowCount(a) != rowCount(b))
        return false;
    size_t sectionB = 0;
    size_t rowB = 0;
    for (const RowSection& section : a) {
        for (const quint32 row : section.rows) {
            while (rowB == b[sectionB].rows.size()) {
                ++sectionB;
                rowB = 0;
            }
            if (b[sectionB].rows[rowB++] != row)
                return false;
        }
    }
    return true;
}

// The items of `sections` in one list, with their copy times into `copiedAt` when given.
std::shared_ptr<ItemList> listItems(const ItemList& items, std::span<const Entry> entries,
                                    const std::vector<RowSection>& sections, std::vector<qint64>* copiedAt)
{
    auto listed = std::make_shared<ItemList>();
    // Room for a tenth more, for the captures a list edited in place takes in.
    const size_t count = rowCount(sections);
    listed->reserve(count + count / 10);
    if (copiedAt) {
        copiedAt->clear();
        copiedAt->reserve(listed->capacity());
    }
    for (const RowSection& section : sections) {
        for (const quint32 row : section.rows) {
            listed->push_back(items[row]);
            if (copiedAt)
                copiedAt->push_back(entries[row].timestamp);
        }
    }
    return listed;
}

// The sections as stretches of `listed`, which lists their items in order.
std::vector<SearchSection> sectionsOver(const std::shared_ptr<const ItemList>& listed,
                                        const std::vector<RowSection>& sections)
{
    std::vector<SearchSection> published;
    published.reserve(sections.size());
    size_t offset = 0;
    for (const RowSection& section : sections) {
        published.emplace_back(section.id, section.title, section.icon, listed, offset, section.rows.size());
        offset += section.rows.size();
    }
    return published;
}

} // namespace

ClipboardViewModel::ItemList ClipboardViewModel::sortedForHistory(const ItemList& items, SortMode mode)
{
    HistoryFacts facts;
    facts.sync(items);
    return itemsAt(items, historyOrder(allRows(items.size()), facts.entries(), mode));
}

ClipboardViewModel::ItemList ClipboardViewModel::sortedForReservoir(const ItemList& items, const QDateTime& asOf)
{
    HistoryFacts facts;
    facts.sync(items);
    return itemsAt(items, reservoirOrder(allRows(items.size()), facts.entries(), asOf));
}

std::vector<SearchSection> ClipboardViewModel::crossRoomSections(
    const ItemList& items, const CollectionList& collections, const SmartListList& smartLists,
    const ParsedQuery& parsed, OverlayFilter activeFilter, const std::optional<QString>& frontmostApp,
    SortMode sortMode, const std::optional<QUuid>& activeCollectionID, const std::optional<QUuid>& activeSmartListID,
    const QDateTime& now, const DatePhraseDetector& dateDetector, const SearchCandidates& candidates)
{
    HistoryFacts facts;
    facts.sync(items);
    const std::vector<RowSection> sections =
        buildSections(facts, false,
                      {collections, smartLists, parsed, activeFilter, frontmostApp, sortMode, activeCollectionID,
                       activeSmartListID, now, dateDetector, candidates, false, nullptr, nullptr});
    return sectionsOver(listItems(items, facts.entries(), sections, nullptr), sections);
}

void ClipboardViewModel::applyFilters()
{
    // Callers outside may have changed items in place (an edit sheet): cached lists start over,
    // and the lists are published again even when their rows stay the same.
    invalidateCaches();
    publishedRows_.reset();
    refilter();
}

ClipboardViewModel::UpdateBatch::UpdateBatch(ClipboardViewModel& viewModel)
    : viewModel_(viewModel)
{
    ++viewModel_.batchDepth_;
}

ClipboardViewModel::UpdateBatch::~UpdateBatch()
{
    if (--viewModel_.batchDepth_ == 0 && std::exchange(viewModel_.filtersPending_, false))
        viewModel_.runFilters();
}

void ClipboardViewModel::refilter()
{
    if (batchDepth_ > 0)
        filtersPending_ = true;
    else
        runFilters();
}

void ClipboardViewModel::refilterIfShown()
{
    if (listsShown_)
        refilter();
    else
        filtersStale_ = true;
}

void ClipboardViewModel::setListsShown(bool shown)
{
    listsShown_ = shown;
    if (!shown || !filtersStale_)
        return;
    // A showing's own resets usually refilter first, in the same turn; this covers a showing
    // without them.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (listsShown_ && filtersStale_)
                refilter();
        },
        Qt::QueuedConnection);
}

void ClipboardViewModel::runFilters()
{
    filtersStale_ = false;
    catchUpItems();
    std::span<const Entry> entries = facts_.entries();
    // In demo mode items that were never stored are listed too. Whether an item is still stored
    // is asked of each listed item only while some item may not be.
    const bool checkLiveness =
        !d_.isDemoActive() && !facts_.everyItemLive(d_.storageManager->context().removals());
    const quint32 count = quint32(entries.size());

    const ParsedQuery parsed = parseQuery(searchQuery_);
    const QDateTime now = d_.now();
    longTextMatches_.beginPass(parsed.text);

    if (parsed.isEmpty()) {
        const auto admitted = admittedTypes(activeFilter_);
        Rows kept;
        if (selectedSmartList_) {
            const Calendar calendar = d_.dateDetector->calendar();
            const int slot = facts_.prepareList(*selectedSmartList_, frontmostAppContext_, now, calendar);
            for (quint32 row = 0; row < count; ++row)
                if (admitted[size_t(entries[row].type)]
                    && facts_.isMember(row, slot, *selectedSmartList_, frontmostAppContext_, now, calendar))
                    kept.push_back(row);
            kept = historyOrder(std::move(kept), entries, sortMode_);
        } else if (selectedCollection_) {
            const QList<QUuid> ids = selectedCollection_->itemIDs();
            const QSet<QUuid> members(ids.begin(), ids.end());
            for (quint32 row = 0; row < count; ++row)
                if (admitted[size_t(entries[row].type)] && members.contains(entries[row].id))
                    kept.push_back(row);
            kept = reservoirOrder(kept, entries, now);
        } else {
            for (quint32 row = 0; row < count; ++row)
                if (!entries[row].pinned && admitted[size_t(entries[row].type)])
                    kept.push_back(row);
            kept = historyOrder(std::move(kept), entries, sortMode_);
        }
        if (checkLiveness)
            std::erase_if(kept, [&](quint32 row) { return !isLive(entries[row], true); });
        std::vector<RowSection> list;
        list.push_back({{}, {}, {}, std::move(kept)});
        publish({facts_.revision(), false, std::move(list)});
        return;
    }

    // Only stored items are listed: with no change pending in the store, every one is saved.
    const bool everyItemSaved = !d_.isDemoActive() && !d_.storageManager->context().hasChanges();
    const std::optional<QUuid> collectionID =
        selectedCollection_ ? std::optional<QUuid>(selectedCollection_->id()) : std::nullopt;
    const std::optional<QUuid> smartListID =
        selectedSmartList_ ? std::optional<QUuid>(selectedSmartList_->id()) : std::nullopt;
    std::vector<RowSection> sections =
        buildSections(facts_, checkLiveness,
                      {collections_, smartLists_, parsed, activeFilter_, frontmostAppContext_, sortMode_, collectionID,
                       smartListID, now, *d_.dateDetector, d_.searchCandidates, everyItemSaved, &textVerdicts_,
                       &longTextMatches_});
    publish({facts_.revision(), true, std::move(sections)});
    // The long texts answer later; the list follows then.
    longTextMatches_.endPass(d_.searchLongTexts, [this] { refilterIfShown(); });
}

void ClipboardViewModel::publish(PublishedRows rows)
{
    const bool searching = rows.sectioned;
    Q_EMIT objectWillChange();
    isSearchActive_ = searching;
    Q_EMIT objectWillChange();
    didWidenSearch_ = searching;
    // The same rows keep the lists published for them, and whoever shows them keeps its own.
    if (publishedRows_ != rows) {
        ++publication_;
        listEdit_.reset();
        // Listing each item costs a reference count of its own: the same items in the same order
        // keep their list, sectioned anew (the History listed by a search every item matches),
        // and a list changed by a few items is edited.
        if (!publishedRows_ || publishedRows_->factsRevision != rows.factsRevision
            || !listSameRows(publishedRows_->sections, rows.sections)) {
            Q_EMIT objectWillChange();
            if (!editInPlace(rows)) {
                editableItems_ = listItems(items_, facts_.entries(), rows.sections, &filteredCopiedAt_);
                filteredItems_ = editableItems_;
            }
        }
        // Sections are stretches of the list: once they share it, it is never edited.
        if (searching)
            editableItems_.reset();
        Q_EMIT objectWillChange();
        searchSections_ = searching ? std::make_shared<const std::vector<SearchSection>>(
                                          sectionsOver(filteredItems_, rows.sections))
                                    : noSearchSections();
        publishedRows_ = std::move(rows);
    }
    Q_EMIT filteredItemsChanged();
}

bool ClipboardViewModel::editInPlace(const PublishedRows& rows)
{
    // Past a few hundred steps, listing afresh costs about as much.
    constexpr size_t stepLimit = 256;
    if (rows.sectioned || !publishedRows_ || publishedRows_->sectioned || !editableItems_
        || editableItems_ != filteredItems_ || rows.sections.size() != 1)
        return false;
    const std::vector<quint32>& listed = rows.sections.front().rows;
    std::optional<ListEdit> edit = ListEdit::between(*editableItems_, listed, items_, stepLimit);
    if (!edit)
        return false;
    const std::span<const Entry> entries = facts_.entries();
    edit->apply(*editableItems_, [&](size_t position) { return items_[listed[position]]; });
    edit->apply(filteredCopiedAt_, [&](size_t position) { return entries[listed[position]].timestamp; });
    listEdit_ = std::move(edit);
    return true;
}
