/*
 * Keeps a compact entry for each history item, so that filters can scan plain values instead of
 * asking the items. Syncing brings the entries in line with the item list, reading only new items,
 * and a refresh rereads one item in place. Each of these raises the revision, by which the cached
 * answers on liveness and order are judged current. Smart-list membership is kept in the entries
 * as two bits per slot: a list must be given its slot before its members are asked for, and
 * clearing the slot forgets them.
 */
#include "Marbletab/ViewModels/HistoryFacts.h"

#include <algorithm>

bool HistoryFacts::isLive(const Entry& entry)
{
    return entry.item->modelContext() && !entry.item->isDeleted();
}

// The number is the text's position in the table: the first text gets 0, the next new one 1, and a
// repeat its old number. Entries hold these numbers, so the tables must not be reordered.
qint32 HistoryFacts::intern(const QString& text, QStringList& table, QHash<QString, qint32>& index)
{
    auto found = index.constFind(text);
    if (found == index.constEnd()) {
        found = index.insert(text, qint32(table.size()));
        table.append(text);
    }
    return *found;
}

// Has a side effect: the item's tags are appended to tagRefs_, and the entry keeps only their
// start and count.
HistoryFacts::Entry HistoryFacts::read(ClipboardItem& item)
{
    Entry entry;
    entry.item = &item;
    entry.id = item.id();
    entry.timestamp = item.timestamp().toMSecsSinceEpoch();
    if (const auto lastUsed = item.lastUsedAt())
        entry.lastUsed = lastUsed->toMSecsSinceEpoch();
    entry.useCount = item.useCount();
    if (const auto app = item.sourceApp())
        entry.app = intern(*app, apps_, appIndex_);
    const QStringList tags = item.tags();
    // Taken before the tags are appended. With 10 references present, an item with 3 tags gets
    // start 10 and covers 10 to 12.
    entry.tagsAt = quint32(tagRefs_.size());
    entry.tagCount = quint32(tags.size());
    for (const QString& tag : tags)
        tagRefs_.push_back(intern(tag, tags_, tagIndex_));
    entry.type = item.contentType();
    entry.pinned = item.isPinned();
    const std::optional<QString> notes = item.notes();
    entry.hasNotes = notes.has_value();
    entry.row = item.persistentModelID().rowID;
    // A long content stays in the store: its head is what the item holds.
    entry.sketchHasWholeContent = item.isContentResident();
    const QString content = entry.sketchHasWholeContent ? item.content()
                                                        : item.storedTextHead(ClipboardItem::Fields::content.index);
    entry.sketch = TextSketch::of(content);
    // Notes go into the same sketch as the content, so one test covers both.
    if (notes)
        entry.sketch.add(*notes);
    const auto isShortAscii = [](const QString& text) { return text.size() <= shortTextLimit && QtPrivate::isAscii(text); };
    // Requires the whole content, because the head of a long text could itself pass as short.
    entry.shortAsciiTexts = entry.sketchHasWholeContent && isShortAscii(content) && (!notes || isShortAscii(*notes));
    return entry;
}

// With a prepended count, the items after the new ones must be those already held, in the same
// order; only the total is checked. Otherwise the entries are rebuilt, and known items are copied
// over without being read again.
void HistoryFacts::sync(const std::vector<std::shared_ptr<ClipboardItem>>& items, std::optional<size_t> prepended)
{
    ++revision_;
    positionsValid_ = false;
    positions_.clear();
    idPositionsValid_ = false;
    idPositions_.clear();
    const std::span<Entry> entries = live();
    // With 100 entries held and 3 prepended, 103 items take the short way. Another total falls
    // through to the rebuild.
    if (prepended && *prepended + entries.size() == items.size()) {
        // This replaces storage_, so the span taken above must not be used after it.
        if (*prepended > first_)
            makeRoomInFront(*prepended);
        first_ -= *prepended;
        for (size_t i = 0; i < *prepended; ++i)
            storage_[first_ + i] = read(*items[i]);
        // The entries kept were live a revision ago: only the new ones need asking (a pointer
        // chase per item).
        if (liveness_ && liveness_->revision + 1 == revision_ && liveness_->everyItemLive) {
            const std::span<const Entry> added = live().first(*prepended);
            liveness_->revision = revision_;
            liveness_->everyItemLive = std::all_of(added.begin(), added.end(), isLive);
        }
        return;
    }
    // Items are recognised by address. A changed field does not show here, so it has to come
    // through refresh().
    QHash<const ClipboardItem*, size_t> known;
    known.reserve(qsizetype(entries.size()));
    for (size_t i = 0; i < entries.size(); ++i)
        known.insert(entries[i].item, i);
    // Kept entries take their tag references along into a compacted table.
    std::vector<qint32> oldRefs;
    // The swap leaves tagRefs_ empty to be filled again, which drops the references left behind by
    // removed or refreshed items.
    oldRefs.swap(tagRefs_);
    const size_t room = roomInFront(items.size());
    std::vector<Entry> next;
    next.reserve(room + items.size());
    // Blank entries in front are the room that later prepends fill; first_ marks where the real
    // ones begin.
    next.resize(room);
    for (const auto& item : items) {
        const auto found = known.constFind(item.get());
        if (found == known.constEnd()) {
            next.push_back(read(*item));
            continue;
        }
        // The copy brings its smart-list bits along, so known members need no new test.
        Entry kept = entries[*found];
        const auto begin = oldRefs.begin() + kept.tagsAt;
        // The start is moved to the new table: an entry at 40 with 2 tags, copied when 5
        // references are in place, now starts at 5.
        kept.tagsAt = quint32(tagRefs_.size());
        tagRefs_.insert(tagRefs_.end(), begin, begin + kept.tagCount);
        next.push_back(kept);
    }
    // Replaced only now, since the kept entries were copied out of the old storage.
    storage_ = std::move(next);
    first_ = room;
}

// For a history loaded in slices: the items already held must still come first, in the same order.
// A list shorter than the entries cannot be an append and gets a full sync.
void HistoryFacts::syncAppended(const std::vector<std::shared_ptr<ClipboardItem>>& items, size_t expected)
{
    const size_t kept = live().size();
    if (kept > items.size()) {
        sync(items);
        return;
    }
    ++revision_;
    positionsValid_ = false;
    positions_.clear();
    idPositionsValid_ = false;
    idPositions_.clear();
    // Room for the whole list when its size is known, else half again: reserving the exact size
    // moved every entry at each slice, a turn that grew with the history.
    const size_t needed = first_ + items.size();
    // With capacity 1000, 1100 needed and no expected size, the largest candidate is 1500, so the
    // next slices fit without a move.
    if (storage_.capacity() < needed)
        storage_.reserve(std::max({needed, first_ + expected, storage_.capacity() + storage_.capacity() / 2}));
    for (size_t i = kept; i < items.size(); ++i)
        storage_.push_back(read(*items[i]));
    // Holds only if the answer was current just before this revision and positive. Otherwise it
    // stays stale and everyItemLive() asks all items again.
    if (liveness_ && liveness_->revision + 1 == revision_ && liveness_->everyItemLive) {
        const std::span<const Entry> added = live().subspan(kept);
        liveness_->revision = revision_;
        liveness_->everyItemLive = std::all_of(added.begin(), added.end(), isLive);
    }
}

// A tenth of the entries, but at least 64: 5000 entries get 500, and 200 get 64.
size_t HistoryFacts::roomInFront(size_t entries)
{
    return std::max<size_t>(entries / 10, 64);
}

void HistoryFacts::makeRoomInFront(size_t added)
{
    const std::span<const Entry> entries = live();
    // Counts the new items on top of the spare room. With 1000 entries and 3 added, first_ becomes
    // 103, and 100 places are left once sync() has filled its 3.
    const size_t room = added + roomInFront(entries.size());
    std::vector<Entry> storage(room + entries.size());
    std::copy(entries.begin(), entries.end(), storage.begin() + qsizetype(room));
    storage_ = std::move(storage);
    first_ = room;
}

// Costs one read once the position map exists. The entry keeps its place, so the map stays valid
// for the next change; a sync drops it, as positions move.
void HistoryFacts::refresh(const ClipboardItem& item, int fieldIndex)
{
    using F = ClipboardItem::Fields;
    switch (fieldIndex) {
    case F::contentIndex: case F::contentTypeRawIndex: case F::timestampIndex: case F::lastUsedAtIndex:
    case F::useCountIndex: case F::isPinnedIndex: case F::tagsIndex: case F::sourceAppIndex: case F::notesIndex:
        break;
    default:
        return; // nothing the pipeline reads
    }
    if (!positionsValid_) {
        const std::span<const Entry> entries = live();
        positions_.reserve(qsizetype(entries.size()));
        for (size_t i = 0; i < entries.size(); ++i)
            positions_.insert(entries[i].item, i);
        positionsValid_ = true;
    }
    const auto found = positions_.constFind(&item);
    if (found == positions_.constEnd())
        return;
    // A changed item is tested against every smart list again.
    Entry& entry = live()[*found];
    // The new tags are appended to tagRefs_, and the old range lies unused until the next rebuild.
    entry = read(*entry.item);
    // A field changed in place leaves the item as live as it was.
    if (liveness_ && liveness_->revision == revision_)
        ++liveness_->revision;
    ++revision_;
}

// The answer stands while neither the revision nor the removal count has changed. The count is
// needed because an item can be removed from the store without a sync here.
bool HistoryFacts::everyItemLive(quint64 removals)
{
    if (!liveness_ || liveness_->revision != revision_ || liveness_->removals != removals) {
        const std::span<const Entry> entries = live();
        const bool everyLive = std::all_of(entries.begin(), entries.end(), isLive);
        liveness_ = Liveness{revision_, removals, everyLive};
    }
    return liveness_->everyItemLive;
}

bool HistoryFacts::isNewestFirst()
{
    if (!ordering_ || ordering_->revision != revision_) {
        const std::span<const Entry> entries = live();
        // Equal timestamps count as in order, and so does an empty history.
        const bool newestFirst = std::is_sorted(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
            return a.timestamp > b.timestamp;
        });
        ordering_ = Ordering{revision_, newestFirst};
    }
    return ordering_->newestFirst;
}

// The map is built on the first question after a sync. If an id occurs twice, the later position
// is returned.
std::optional<size_t> HistoryFacts::positionOf(const QUuid& id)
{
    if (!idPositionsValid_) {
        const std::span<const Entry> entries = live();
        idPositions_.reserve(qsizetype(entries.size()));
        for (size_t i = 0; i < entries.size(); ++i)
            idPositions_.insert(entries[i].id, i);
        idPositionsValid_ = true;
    }
    const auto found = idPositions_.constFind(id);
    return found == idPositions_.constEnd() ? std::nullopt : std::optional<size_t>(*found);
}

// Gives the list a slot for its membership bits, or -1 when all slots are taken by other lists;
// isMember() then tests without remembering.
int HistoryFacts::prepareList(const SmartList& list, const std::optional<QString>& frontmostApp, const QDateTime& now,
                              const Calendar& calendar)
{
    // The key holds what the kept answers depend on. The frontmost app counts only for lists that
    // follow it, so switching apps leaves the others' answers intact. The day is included because
    // a date criterion can change its answer overnight.
    ListKey key{list.id(),
                list.criteriaRaw(),
                list.matchModeRaw(),
                list.followsFrontmostApp(),
                list.followsFrontmostApp() ? frontmostApp : std::nullopt,
                calendar.inZone(now).date(),
                calendar.timeZone.id()};
    int free = -1;
    for (int slot = 0; slot < slotCount; ++slot) {
        if (!slots_[size_t(slot)]) {
            if (free < 0)
                free = slot;
            continue;
        }
        if (slots_[size_t(slot)]->id != key.id)
            continue;
        // Same list but changed criteria, app, day or zone: the old answers go, and the slot stays
        // with the list.
        if (!(*slots_[size_t(slot)] == key)) {
            clearSlot(slot);
            slots_[size_t(slot)] = std::move(key);
        }
        return slot;
    }
    if (free >= 0) {
        clearSlot(free);
        slots_[size_t(free)] = std::move(key);
    }
    return free;
}

// An item is tested once per slot and key, and later calls read the bits. Without a slot, the list
// is asked each time.
bool HistoryFacts::isMember(size_t index, int slot, const SmartList& list, const std::optional<QString>& frontmostApp,
                            const QDateTime& now, const Calendar& calendar)
{
    const ClipboardItem& item = *live()[index].item;
    if (slot < 0)
        return list.matches(item, frontmostApp, now, calendar);
    if (const std::optional<bool> known = knownMember(index, slot))
        return *known;
    const bool held = list.matches(item, frontmostApp, now, calendar);
    settleMember(index, slot, held);
    return held;
}

std::optional<bool> HistoryFacts::knownMember(size_t index, int slot) const
{
    const Entry& entry = live()[index];
    const quint32 bit = quint32(1) << slot;
    // Two bits tell "not a member" from "not tested yet". For slot 3 the bit is 8: unset in
    // listsKnown gives nullopt, set there but not in listsHeld gives false.
    if (!(entry.listsKnown & bit))
        return std::nullopt;
    return (entry.listsHeld & bit) != 0;
}

void HistoryFacts::settleMember(size_t index, int slot, bool held)
{
    Entry& entry = live()[index];
    const quint32 bit = quint32(1) << slot;
    entry.listsKnown |= bit;
    if (held)
        entry.listsHeld |= bit;
    else
        entry.listsHeld &= ~bit;
}

// Frees the slots of lists that are gone, which lets prepareList() give them to others.
void HistoryFacts::retainLists(const std::vector<std::shared_ptr<SmartList>>& lists)
{
    for (int slot = 0; slot < slotCount; ++slot) {
        auto& held = slots_[size_t(slot)];
        if (held && std::none_of(lists.begin(), lists.end(), [&](const auto& list) { return list->id() == held->id; })) {
            clearSlot(slot);
            held.reset();
        }
    }
}

void HistoryFacts::clearSlot(int slot)
{
    // Changes with each clearing, so a stamp noted earlier no longer matches once the slot's
    // answers have been dropped.
    ++slotStamps_[size_t(slot)];
    // All bits but the slot's own: clearing slot 2 removes bit 4 from each entry and leaves the
    // other lists' answers.
    const quint32 keep = ~(quint32(1) << slot);
    for (Entry& entry : live()) {
        entry.listsKnown &= keep;
        entry.listsHeld &= keep;
    }
}
