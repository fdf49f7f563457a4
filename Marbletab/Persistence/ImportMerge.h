#pragma once

#include "Marbletab/Models/ClipboardExport.h"

#include <QSet>
#include <QString>
#include <QUuid>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class SnippetManager;
class StorageManager;
namespace platform {
class SubstringIndex;
}

// Merges a decoded export into the history and the library a slice at a time, so that a long
// import leaves the event loop free between slices: the items in file order, then the snippets,
// then the groups. A record whose id is already stored, or came earlier in the file, is skipped,
// so importing a file twice, or an export of the history itself, adds nothing. An imported item's
// retention clock starts when it comes in.
//
// The items' search index merges between the slices, never inside their saves (see
// SubstringIndex::beginBulkWrites()). Each slice ends with one save through the stores' save path. While a save fails (another program
// holds the store, a full disk), the save path keeps that slice's work and no further record is
// added: the next slice only saves again. Main thread only.
class ImportMerge {
public:
    // A monotonic clock.
    using Clock = std::function<std::chrono::nanoseconds()>;

    ImportMerge(ClipboardExport data, StorageManager& history, SnippetManager& library, Clock clock = steadyClock());
    ~ImportMerge();
    ImportMerge(const ImportMerge&) = delete;
    ImportMerge& operator=(const ImportMerge&) = delete;

    // One slice: saves what an earlier slice could not; otherwise adds records while the time spent
    // and the save they will cost (judged by the last saves) stay within `budget`, at least one,
    // and saves them.
    void runSlice(std::chrono::nanoseconds budget);

    // Every record looked at, or the merge stopped, and everything added saved.
    bool isFinished() const { return (processed_ == recordCount() || failure_) && saved_; }
    // Why the merge stopped early: the stored ids could not be read, so nothing more is added.
    const std::optional<QString>& failure() const { return failure_; }
    // Nothing added waits for a save.
    bool isSaved() const { return saved_; }
    // The last save found the store held a moment by its own writer.
    bool waitsForOwnWriter() const;

    // Items, snippets and groups of the file.
    qsizetype recordCount() const;
    qsizetype processedCount() const { return processed_; }
    qsizetype itemCount() const { return data_.items().size(); }
    qsizetype importedItems() const { return importedItems_; }
    qsizetype skippedItems() const { return skippedItems_; }

    // Hands over what the merge read: the decoded file and the ids met in it, most of its memory
    // (freeing a 100 000-item file takes tens of milliseconds). It refers to no store, so whoever
    // ends the merge may free it on another thread. Only the destructor may follow.
    std::shared_ptr<void> releaseRecords();

    static Clock steadyClock();

private:
    void addSlice(std::chrono::nanoseconds budget);
    // Looks at the next record; true when it was added to a context.
    bool addNext(const QDateTime& now);
    bool addItem(qsizetype index, const QDateTime& now);
    void lookUpStoredItems(qsizetype from);
    bool save();
    bool libraryIsSeparate() const;
    platform::SubstringIndex* searchIndex() const;

    ClipboardExport data_;
    StorageManager& history_;
    SnippetManager& library_;
    Clock clock_;
    qsizetype processed_ = 0;
    qsizetype importedItems_ = 0;
    qsizetype skippedItems_ = 0;
    bool saved_ = true;
    std::optional<QString> failure_;
    bool libraryTouched_ = false;
    // The history's search index takes the items as bulk writes (see SubstringIndex).
    bool bulkWrites_ = false;
    // Ids met so far in the file, and the stored ones among the items looked up ahead in this
    // slice.
    QSet<QUuid> seen_;
    QSet<QUuid> storedAhead_;
    qsizetype lookedUpTo_ = 0;
    // The library's ids, read when its part of the file begins.
    std::optional<QSet<QUuid>> storedSnippets_;
    std::optional<QSet<QUuid>> storedGroups_;
    // What a save cost per added record the last time one succeeded.
    std::chrono::nanoseconds savePerRecord_{std::chrono::microseconds(200)};
};
