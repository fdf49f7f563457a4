#pragma once

#include "Marbletab/Models/ClipboardCollection.h"
#include "Marbletab/Models/ClipboardItem.h"
#include "Marbletab/Services/CapturePipeline.h"
#include "Marbletab/Services/CapturePrivacy.h"
#include "Marbletab/Services/CaptureSaveQueue.h"
#include "Marbletab/Services/ClipboardWriter.h"
#include "Marbletab/Services/HistoryList.h"
#include "Marbletab/Services/HistoryLoader.h"
#include "Marbletab/Services/MissingFileScan.h"
#include "Marbletab/Services/RetentionSweep.h"
#include "Platform/Pasteboard.h"

#include <QDateTime>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class SnippetManager;
class StorageManager;
namespace platform {
class UserDefaults;
}

// The one owner of the clipboard history while the app runs, and the face its callers see. It wires
// the parts that do the work: the list (HistoryList) and its loading (HistoryLoader), capture
// (CapturePipeline with CapturePrivacy, taken into the store in order by CaptureSaveQueue), the
// writes back to the clipboard (ClipboardWriter), the retention sweep (RetentionSweep) and the
// missing-file scan (MissingFileScan). Itself it deletes and restores items and keeps groups and
// pins in step. Main thread only.
class ClipboardManager : public QObject {
    Q_OBJECT

public:
    using ItemPtr = std::shared_ptr<ClipboardItem>;
    using ItemList = HistoryList::ItemList;

    struct Dependencies {
        platform::Pasteboard* pasteboard = nullptr;
        // The localized name of the frontmost application, if any.
        std::function<std::optional<QString>()> frontmostAppName;
        StorageManager* storage = nullptr;
        SnippetManager* snippets = nullptr;
        // The settings the privacy filters read; also the initial cleanup defaults.
        platform::UserDefaults* settings = nullptr;
        std::function<QDateTime()> now;
        // Runs `work` once on the main thread after `seconds`; the result cancels it.
        std::function<std::function<void()>(double seconds, std::function<void()> work)> schedule;
        // Calls `handler` on the main thread after each volume mount or unmount while `receiver` lives.
        std::function<QMetaObject::Connection(QObject* receiver, std::function<void()> handler)> observeVolumeEvents;
        // Forgets the link previews of URL texts not in the set (after Clear History).
        std::function<void(const QSet<QString>& liveURLs)> pruneLinkPreviews;
        // Removes the temporary files written from a deleted item (see TempFileWriter::discard).
        std::function<void(const QUuid& itemID)> discardItemFiles;
        // Tells the user something that needs their attention (a desktop notification).
        std::function<void(const QString& message)> notify;
        // Usage statistics: counts a captured text item of `characters` user-perceived characters.
        std::function<void(const ClipboardItem&, qsizetype characters)> recordClipboard;
        // Demo mode: whether it shows its own data, and where captures wait to be listed
        // meanwhile (false: a repeat, not kept). They are stored as they come all the same.
        std::function<bool()> isDemoActive;
        std::function<bool(const ItemPtr&)> bufferCapture;
        // Inputs of the missing-file scan; called off the main thread.
        std::function<QSet<QString>()> mountedVolumes;
        std::function<QSet<QString>()> nonLocalVolumes;

        // The frontmost application's name, none when it is this program (live).
        static std::optional<QString> frontmostOtherAppName();
        static Dependencies live();
    };

    static ClipboardManager& shared();
    // Starts loading the history (see HistoryLoader::loadInSlices()); starts nothing else.
    explicit ClipboardManager(Dependencies dependencies, QObject* parent = nullptr);

    // --- The published state -----------------------------------------------------------------
    const ItemList& items() const { return list_.items(); }
    // Replaces the list wholesale (demo mode). The deletes that can be undone belong to the list
    // they were made in: the other list's wait until it is back, and demo mode's are dropped
    // when it ends.
    void setItems(ItemList items);
    bool isPrivacyMode() const { return privacy_.isPrivacyMode(); }
    // The user's switch. Turning it off while capture is held (see CapturePrivacy::isCaptureHeld())
    // is the user choosing to capture without the settings that could not be read.
    void setPrivacyMode(bool on) { privacy_.setPrivacyMode(on); }
    // The capture filters; see there for how capture fails closed while its settings cannot be read.
    const CapturePrivacy& privacy() const { return privacy_; }
    static const QStringList& passwordKeywords() { return CapturePrivacy::passwordKeywords(); }
    bool isBatchPasting = false;
    platform::UserDefaults& cleanupDefaults() const { return sweep_.defaults(); }
    void setCleanupDefaults(platform::UserDefaults& defaults) { sweep_.setDefaults(defaults); }

    // --- Poll (see CapturePipeline) ----------------------------------------------------------
    void startMonitoring() { capture_.startMonitoring(); }
    void syncChangeCountToPasteboard() { capture_.syncChangeCountToPasteboard(); }
    CapturePipeline& capture() { return capture_; }
    const CapturePipeline& capture() const { return capture_; }

    // --- Retention (see RetentionSweep) ------------------------------------------------------
    static int retentionDays(const platform::UserDefaults& defaults) { return RetentionSweep::days(defaults); }
    static bool setRetentionDays(int days, platform::UserDefaults& defaults)
    {
        return RetentionSweep::setDays(days, defaults);
    }
    static void migrateHistoryCleanup(platform::UserDefaults& defaults, std::optional<bool> hasExistingData)
    {
        RetentionSweep::migrate(defaults, hasExistingData);
    }
    static std::vector<ItemPtr> itemsToSweep(const std::vector<ItemPtr>& items, const QDateTime& cutoff)
    {
        return RetentionSweep::itemsToSweep(items, cutoff);
    }
    void applyCleanupPolicy() { sweep_.apply(); }
    void startCleanupTriggers() { sweep_.startTriggers(); }
    const RetentionSweep& sweep() const { return sweep_; }

    // --- Missing files (see MissingFileScan) -------------------------------------------------
    void missingFileItemIDs(std::function<void(QList<QUuid>)> completion) { missingFiles_.scan(std::move(completion)); }

    // --- History mutations ---------------------------------------------------------------------
    int removeItems(const QList<QUuid>& ids);
    // Clear History, whichever window asks: removes the items and forgets the link previews that
    // no remaining item uses. The number removed.
    int clearHistory(const QList<QUuid>& ids);
    void deleteItems(const std::vector<ItemPtr>& items);
    bool canUndoDelete() const { return !deletedBatches_.empty(); }
    int undoLastDelete();
    void removeFromGroup(const ItemPtr& item, const QUuid& collectionID);
    // Launch-time repair of ids, pins and Saved membership; skipped while the history could not
    // be read, since every member would look dangling.
    void reconcileReservoirMembership();
    // One-shot, once the history was read: files every pinned item under the Saved group. Done
    // (flag "didMigratePinnedToSaved_v1") only when the group and its members were saved;
    // otherwise the next launch tries again.
    void migratePinnedToSavedIfNeeded(platform::UserDefaults& defaults);
    void deleteGroup(const std::shared_ptr<ClipboardCollection>& group, bool keepItems);
    // See HistoryLoader.
    void loadItems() { loader_.load(); }
    HistoryLoader& loader() { return loader_; }
    const HistoryLoader& loader() const { return loader_; }
    // Runs `work` once the history is whole: now, or on historyLoaded() (never for a history
    // that could not be read).
    void whenHistoryLoaded(std::function<void()> work);
    // Lists the copies made during demo mode, in order, at the front (the last one first); they
    // were stored as they came.
    void ingestBufferedCaptures(const std::vector<ItemPtr>& captures);
    void recordUse(const std::vector<ItemPtr>& items);
    ItemPtr item(const QUuid& id) const { return list_.item(id); }

    // --- Writers (see ClipboardWriter) -------------------------------------------------------
    using WriteResult = ClipboardWriter::WriteResult;
    void write(const ItemPtr& item, std::function<void(WriteResult)> done) { writer_.write(item, std::move(done)); }
    bool writeMergedText(const std::vector<ItemPtr>& items, const QString& separator)
    {
        return writer_.writeMergedText(items, separator);
    }
    bool writeOutgoingText(const QString& text) { return writer_.writeOutgoingText(text); }
    bool writeFileURLs(const QList<QUrl>& urls) { return writer_.writeFileURLs(urls); }
    ClipboardWriter& writer() { return writer_; }

Q_SIGNALS:
    // Before the list, the privacy mode or an item's fields change.
    void objectWillChange();
    void itemsChanged();
    void privacyModeChanged(bool on);
    // The history list is whole (after HistoryLoader::loadInSlices()).
    void historyLoaded();

private:
    ItemPtr detachedCopy(const ClipboardItem& item) const;
    static void restampForRestore(const std::vector<ItemPtr>& items, const QDateTime& date);

    Dependencies d_;
    HistoryList list_;
    HistoryLoader loader_;
    CapturePrivacy privacy_;
    CaptureSaveQueue saveQueue_;
    CapturePipeline capture_;
    ClipboardWriter writer_;
    RetentionSweep sweep_;
    MissingFileScan missingFiles_;
    // What a delete took, for undo: copies of the items, and whether they were stored (demo
    // mode's items never are, and an undo must not store them).
    struct DeletedBatch {
        std::vector<ItemPtr> copies;
        bool stored = true;
    };
    std::vector<DeletedBatch> deletedBatches_;
    std::vector<DeletedBatch> setAsideBatches_;
};
