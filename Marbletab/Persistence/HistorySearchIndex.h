#pragma once

#include "Platform/ObjectStore/RowSet.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <span>
#include <vector>

class ClipboardItem;
namespace platform {
class ModelContainer;
class SubstringIndex;
}

// Which history items hold a search text, without reading every item's content: the search
// rule's texts of an item (content, type label, tags, source application, notes) are indexed in
// the store, folded as the rule's case-insensitive containment folds them, and saved in the same
// transaction as the item.
//
// The answer is exact for the saved state of every item: an id is in the set exactly when one of
// the item's saved texts contains the needle under the rule. An item with unsaved changes
// (ClipboardItem::hasUnsavedChanges(), also every item that never reached the store) must be
// tested by the rule itself. Main thread only.
class HistorySearchIndex : public QObject {
    Q_OBJECT

public:
    // The narrowing function the history search takes: rowsContaining().
    using Provider = std::function<std::optional<platform::RowSet>(const QString& needle, std::span<const qint64> among,
                                                                   std::vector<qint64>* unsearched)>;
    // The search of long texts the history search takes: searchLongTexts(). Returns the search's
    // cancel function.
    using LongTextSearch = std::function<std::function<void()>(const QString& needle, std::vector<qint64> rows,
                                                               std::function<void(std::optional<platform::RowSet>)> done)>;

    // The index of the shared store.
    static HistorySearchIndex& shared();
    // Adds the history's substring index to a container; call it before anything saves. A store
    // that cannot take a new index (a full disk) goes without: the search then reads every item.
    // Texts longer than `maxIndexedText` are searched directly (see SubstringIndex).
    static void addTo(platform::ModelContainer& container, qsizetype maxIndexedText = 4 * 1024 * 1024);

    // The index addTo() added to `container`, if any.
    explicit HistorySearchIndex(platform::ModelContainer& container, QObject* parent = nullptr);

    // The store rows of the items whose saved searchable texts contain `needle`; std::nullopt
    // while the index cannot answer (items saved before it existed are still being indexed, or
    // the needle holds a line break or U+FFFD); then every item must be tested by the rule. With
    // `among` (sorted rows), only those rows are asked about and others may be left out.
    // With `unsearched`, the items whose texts are too long to index, and for a long needle those
    // that hold a part of it, are put there instead of being read and left out of the answer:
    // searchLongTexts() reads them.
    std::optional<platform::RowSet> rowsContaining(const QString& needle, std::span<const qint64> among = {},
                                                   std::vector<qint64>* unsearched = nullptr) const;
    Provider provider();

    // Searches the saved texts of items off the main thread: `done` runs on the main thread with
    // the rows among `rows` whose saved searchable texts contain `needle` under the search's rule
    // (the index's copy of them, or the content read from the store where the index keeps none:
    // notes are then the caller's to test), or nullopt when the store could not be read (logged). Calling the returned function cancels the search:
    // `done` is not called then, and the reading stops within a millisecond or so.
    std::function<void()> searchLongTexts(const QString& needle, std::vector<qint64> rows,
                                          std::function<void(std::optional<platform::RowSet>)> done);
    LongTextSearch longTextSearch();

    // What an item contributes to the index: its searchable texts, one per line.
    static QString searchableText(const ClipboardItem& item);
    // Its length, without making it.
    static qsizetype searchableTextLength(const ClipboardItem& item);

    // Indexes items saved before the index existed, a slice per turn of the event loop;
    // isReady() from then on.
    void buildInBackground();
    bool isReady() const;

Q_SIGNALS:
    void ready();

private:
    void buildSlice();

    platform::ModelContainer& container_;
    platform::SubstringIndex* index_;
};
