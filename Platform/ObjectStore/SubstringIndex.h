#pragma once

#include "Platform/ObjectStore/EntityType.h"
#include "Platform/ObjectStore/RowSet.h"

#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace platform {

class PersistentModel;
class StoreEngine;

// Finds the rows of one entity whose text contains a needle, compared as containsIgnoringCase()
// compares (Platform/CaseFolding.h), exactly and without reading the texts: the folded texts are
// kept in SQLite full-text tables inside the store file, written in the same transaction as the
// rows; a text over 64 K characters is marked unindexed there (searched directly) and its entry
// written after the commit by the store's writer thread. Needles of three characters or more are
// looked up by their trigrams (a phrase of consecutive trigrams is a substring), shorter ones in a
// table of the one- and two-character grams each text holds. A text longer than
// Definition::maxIndexedText is left out of the tables and searched directly when asked.
//
// Added to a container with ModelContainer::addSubstringIndex(); a store written before the
// index existed is indexed a slice at a time by buildStep(). Main thread only.
class SubstringIndex {
public:
    struct Definition {
        const EntityType* entity = nullptr;
        // The fields the text is made of, as a bit mask by field index: a save that changes none
        // of them leaves the index alone.
        quint64 sourceFields = 0;
        // The searchable text of a model (not folded). For a long text it is called on the store's
        // writer thread, with a model of no context holding the model's source fields.
        std::function<QString(const PersistentModel&)> text;
        // The length `text` would have, when that is cheaper to know than the text: a text too
        // long to index is then never made (a copy of a huge text only to be measured), and a long
        // one only on the writer thread.
        std::function<qsizetype(const PersistentModel&)> textLength;
        // Longer texts (in UTF-16 units) are not indexed: indexing costs about a second per
        // four million characters.
        qsizetype maxIndexedText = 4 * 1024 * 1024;
        // A needle's whole list is read on a connection more (see SlicedRowReader) for each this
        // many row ids the store's rows span, up to one per core (and four).
        qint64 rowsPerSlice = 8192;
    };

    SubstringIndex(StoreEngine& engine, Definition definition);
    ~SubstringIndex();
    SubstringIndex(const SubstringIndex&) = delete;
    SubstringIndex& operator=(const SubstringIndex&) = delete;

    const Definition& definition() const { return definition_; }

    // The rows whose text contains `needle`. Empty for an empty needle; nullopt while rows
    // written before the index existed are not all indexed, or when the needle holds a line
    // break, U+FFFD or an unpaired surrogate (characters the stored texts cannot tell apart).
    // With `among` (sorted) the answer is only asked of those rows, and other rows may be left
    // out: a few rows are probed one by one, cheaper than reading a common needle's list of
    // every row that holds it. A needle of more than 18 code points is looked up by a window of
    // it, whose rows are then read to see whether they hold the rest. With `unsearched`, the rows
    // too long to index and those a window left open (of `among`, when given) are put there
    // instead of being read, and the answer leaves them out: reading them is for
    // findInTextsInBackground().
    std::optional<RowSet> rowsContaining(const QString& needle, std::span<const qint64> among = {},
                                         std::vector<qint64>* unsearched = nullptr);

    // The rows among `rows` whose texts hold `needle`, read whole, on the store's reading thread
    // and its connection: the folded text the index keeps of a row, and for a row it keeps none
    // (too long to index, or its entry still to be written) the long texts of the on-demand
    // fields `fields`, a piece at a time. `done` gets them on that thread; nullopt once
    // `cancelled` is set (looked at between rows and pieces) or when the store could not be read.
    void findInTextsInBackground(const QString& needle, std::vector<qint64> rows, std::vector<int> fields,
                                 std::shared_ptr<const std::atomic<bool>> cancelled,
                                 std::function<void(std::optional<RowSet>)> done);

    // Whether every row is indexed; otherwise buildStep() indexes up to `rows` more and tells
    // whether it is complete now.
    bool isComplete() const;
    bool buildStep(int rows);

    // Merges the full-text tables' segments, writing about `pages` pages in each; whether there
    // was work to do. Saves leave merging to the index itself: once writing pauses it merges in
    // steps of one table on later turns of the event loop, so that a save's cost does not grow
    // with the size of the index. A negative `pages` merges every level together (a merged
    // index after as many steps as it takes).
    bool mergeStep(int pages);
    // Merges every level together in the steps that follow saves, until one segment a level is
    // left: for after a whole history arrived at once (a migration, an import). Left to the
    // steps after later copies, its segments would be rewritten by the merges those copies
    // set off, a large part of the index at a time.
    void mergeAllLevelsInSteps();
    // While a whole history arrives in many saves (an import): no save merges segments itself
    // (a crisis merge inside a save rewrote as much as the whole index, for seconds), and the
    // index merges after every save, in steps that take a few milliseconds of each turn of the
    // event loop. Once they end, every level is merged in the steps that follow, and saves may
    // merge again after that. Bulk writes the app stopped in are ended by the next start.
    void beginBulkWrites();
    void endBulkWrites();

private:
    friend class StoreEngine;
    // Inside the engine's write transaction; then exactly one of didCommit() or didRollBack().
    void removeRow(qint64 row);
    void writeRow(qint64 row, const PersistentModel& model);
    void didCommit();
    void didRollBack();
    // Merge steps after a pause in writing, one turn of the event loop and one table each.
    void scheduleMerge(int delayMs);

    struct Private;
    std::unique_ptr<Private> d;
    Definition definition_;
};

} // namespace platform
