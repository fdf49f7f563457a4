#pragma once

#include "Marbletab/Models/ClipboardItem.h"
#include "Marbletab/Models/SmartList.h"
#include "Marbletab/Utilities/Calendar.h"
#include "Marbletab/Utilities/TextSketch.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <cstddef>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <vector>

// What the filter pipeline reads of every history item, in one compact array aligned with the
// mirrored history. The store keeps each field of an item in its own slot, so a pass that asked
// every item for five fields would chase five pointers per item; here one pass reads one packed
// entry per item. Entries of items that stay in the list are reused when the list changes, and an
// item changed in place has its entry read again (refresh()). Holds no item text: the source
// application and the tags are indices into tables of the distinct names, notes only a flag, and
// content and notes a sketch of the units they hold (TextSketch) for the search's text test.
//
// It also remembers, per item, whether the item belongs to each smart list, until the item, the
// list's definition, the frontmost application or the day changes.
class HistoryFacts {
public:
    static constexpr qint64 neverUsed = std::numeric_limits<qint64>::min();

    static constexpr qsizetype shortTextLimit = 256;

    // A search reads every entry on each keystroke: what it reads comes first and fills one cache
    // line, so a pass over a long history reads one line per entry rather than two.
    struct alignas(64) Entry {
        TextSketch sketch; // of the content (of its resident head, when long) and the notes
        qint64 row = 0; // the item's store row, 0 while it was never saved when read
        qint32 app = -1; // index into apps(), -1 without a source application
        quint32 tagsAt = 0; // the item's tags: tagCount indices into tags(), from tagRefs()[tagsAt]
        quint32 tagCount = 0;
        ContentType type = ContentType::text;
        bool pinned = false;
        bool hasNotes = false;
        bool sketchHasWholeContent = true;
        // The content and notes are resident, of ASCII alone and at most shortTextLimit long: a
        // search may read them in the item's loaded row.
        bool shortAsciiTexts = false;

        ClipboardItem* item = nullptr;
        QUuid id;
        qint64 timestamp = 0; // milliseconds since 1970
        qint64 lastUsed = neverUsed;
        qint64 useCount = 0;
        quint32 listsKnown = 0; // smart-list slots decided for this item
        quint32 listsHeld = 0;  // and those it belongs to
    };
    static_assert(offsetof(Entry, item) == 64, "the fields a search reads fill the first cache line");

    // Which entries' content and notes were found not to hold a search text, at one revision: a
    // search for a text that holds that one needs to test only the other entries.
    struct TextVerdicts {
        QString text;
        quint64 revision = 0;
        std::vector<bool> ruledOut;
    };

    // Aligns the entries with `items`. `prepended`: the list is the previous one with that many
    // items put in front (a capture), so every other entry is kept as it is.
    void sync(const std::vector<std::shared_ptr<ClipboardItem>>& items, std::optional<size_t> prepended = std::nullopt);
    // Aligns the entries with `items`, which is the previous list with items added at its end (a
    // slice of the history loaded at launch): only those are read. `expected`: how many items the
    // list will hold once whole, when known, so that the entries move at most once.
    void syncAppended(const std::vector<std::shared_ptr<ClipboardItem>>& items, size_t expected = 0);
    // Reads the entry of `item` again after its field `fieldIndex` changed in place.
    void refresh(const ClipboardItem& item, int fieldIndex);

    std::span<const Entry> entries() const { return live(); }
    // Changes with every sync() and refresh(): what was derived from the entries at one revision
    // (a position, a verdict) holds while it is the same.
    quint64 revision() const { return revision_; }
    // Whether every entry's item is in the store and not deleted; `removals` is the context's
    // ModelContext::removals(): the answer is remembered until it or the entries change.
    bool everyItemLive(quint64 removals);
    // Whether the entries are newest copy first (no later timestamp after an earlier one), as a
    // capture keeps them: rows in list order are then in the History's order without reading
    // their entries again. Remembered until the entries change.
    bool isNewestFirst();
    // The position of the entry of the item with `id`, if any.
    std::optional<size_t> positionOf(const QUuid& id);
    const QStringList& apps() const { return apps_; }
    const QStringList& tags() const { return tags_; }
    // The indices into tags() of the entry's tags.
    std::span<const qint32> tagsOf(const Entry& entry) const
    {
        return std::span<const qint32>(tagRefs_).subspan(entry.tagsAt, entry.tagCount);
    }

    // The smart-list slot to pass to isMember() for one pass, or -1 when the list gets no memo.
    int prepareList(const SmartList& list, const std::optional<QString>& frontmostApp, const QDateTime& now,
                    const Calendar& calendar);
    bool isMember(size_t index, int slot, const SmartList& list, const std::optional<QString>& frontmostApp,
                  const QDateTime& now, const Calendar& calendar);
    // What isMember() remembers of the entry for the list in `slot` (not -1); nullopt while not known.
    std::optional<bool> knownMember(size_t index, int slot) const;
    // Remembers for the entry whether it belongs to the list in `slot`, decided elsewhere.
    void settleMember(size_t index, int slot, bool held);
    // Changes whenever `slot` is given to another list or forgets what it knew: an answer decided
    // for the slot's list holds while its stamp stays the same.
    quint64 slotStamp(int slot) const { return slotStamps_[size_t(slot)]; }
    // Frees the slots of lists that no longer exist.
    void retainLists(const std::vector<std::shared_ptr<SmartList>>& lists);

private:
    Entry read(ClipboardItem& item);
    // Whether the entry's item is in the store and not deleted.
    static bool isLive(const Entry& entry);
    static qint32 intern(const QString& text, QStringList& table, QHash<QString, qint32>& index);
    void clearSlot(int slot);

    struct ListKey {
        QUuid id;
        QStringList criteria;
        QString matchMode;
        bool followsFrontmostApp = false;
        std::optional<QString> frontmostApp;
        QDate day;
        QByteArray zone;
        friend bool operator==(const ListKey&, const ListKey&) = default;
    };
    static constexpr int slotCount = 32;

    // The entries are storage_ from first_ on. A capture puts entries in front: the room kept
    // before them takes them without moving the others (at 100 000 items moving every entry cost
    // a few milliseconds per copy).
    std::span<Entry> live() { return std::span<Entry>(storage_).subspan(first_); }
    std::span<const Entry> live() const { return std::span<const Entry>(storage_).subspan(first_); }
    // The room kept in front of `entries` entries: as many captures as a tenth of the history.
    static size_t roomInFront(size_t entries);
    // Moves the entries back to make room for `added` more in front, and the usual room again.
    void makeRoomInFront(size_t added);

    std::vector<Entry> storage_;
    size_t first_ = 0;
    QStringList apps_;
    QHash<QString, qint32> appIndex_;
    QStringList tags_;
    QHash<QString, qint32> tagIndex_;
    std::vector<qint32> tagRefs_;
    // Item → entry, built on the first refresh after a sync.
    QHash<const ClipboardItem*, size_t> positions_;
    bool positionsValid_ = false;
    // Id → entry, built on the first positionOf() after a sync.
    QHash<QUuid, size_t> idPositions_;
    bool idPositionsValid_ = false;
    quint64 revision_ = 0;
    struct Liveness {
        quint64 revision = 0;
        quint64 removals = 0;
        bool everyItemLive = false;
    };
    std::optional<Liveness> liveness_;
    struct Ordering {
        quint64 revision = 0;
        bool newestFirst = false;
    };
    std::optional<Ordering> ordering_;
    std::vector<std::optional<ListKey>> slots_ = std::vector<std::optional<ListKey>>(slotCount);
    std::vector<quint64> slotStamps_ = std::vector<quint64>(slotCount);
};
