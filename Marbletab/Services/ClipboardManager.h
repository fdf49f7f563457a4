#pragma once

#include "Marbletab/Models/ClipboardCollection.h"
#include "Marbletab/Models/ClipboardItem.h"
#include "Platform/ObjectStore/FetchDescriptor.h"
#include "Platform/Pasteboard.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <QUuid>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class SnippetManager;
class StorageManager;
namespace platform {
class UserDefaults;
}

// The one owner of the clipboard history while the app runs: polls the clipboard, turns each new
// state into history items after the privacy filters and the capture rules, publishes the history
// list, deletes and restores items, keeps groups and pins in step, sweeps old items, finds items
// whose file is gone, and writes items back to the clipboard. Main thread only.
class ClipboardManager : public QObject {
    Q_OBJECT

public:
    using ItemPtr = std::shared_ptr<ClipboardItem>;
    using ItemList = std::deque<ItemPtr>;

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
        // A test run never sweeps.
        std::function<bool()> isTestRun;
        // Inputs of the missing-file scan; called off the main thread.
        std::function<QSet<QString>()> mountedVolumes;
        std::function<QSet<QString>()> nonLocalVolumes;
        QString homePath;

        // The frontmost application's name, none when it is this program (live).
        static std::optional<QString> frontmostOtherAppName();
        static Dependencies live();
    };

    static ClipboardManager& shared();
    // Starts loading the history (see loadItemsInSlices()); starts nothing else.
    explicit ClipboardManager(Dependencies dependencies, QObject* parent = nullptr);
    ~ClipboardManager() override;

    // --- The published state -----------------------------------------------------------------
    const ItemList& items() const { return items_; }
    // Replaces the list wholesale (demo mode). The deletes that can be undone belong to the list
    // they were made in: the other list's wait until it is back, and demo mode's are dropped
    // when it ends.
    void setItems(ItemList items);
    bool isPrivacyMode() const { return isPrivacyMode_; }
    // The user's switch. Turning it off while capture is held (see isCaptureHeld()) is the user
    // choosing to capture without the settings that could not be read.
    void setPrivacyMode(bool on);
    // Capture fails closed: while the capture rules or the excluded applications cannot be read,
    // privacy mode is on and the user was told why. It ends by itself once they read again.
    bool isCaptureHeld() const { return captureHold_.has_value(); }
    bool isBatchPasting = false;
    platform::UserDefaults& cleanupDefaults() const { return *cleanupDefaults_; }
    void setCleanupDefaults(platform::UserDefaults& defaults) { cleanupDefaults_ = &defaults; }

    // --- Poll ----------------------------------------------------------------------------------
    // Takes the clipboard's current state as seen, then looks again each time the clipboard
    // announces a new state (X11), or every 0.5 s where it announces none.
    void startMonitoring();
    // One look: captures when the change count moved since the last look. While a batch pastes
    // it looks again every 0.5 s until the batch is over.
    void pollTick();
    // Captures every state the clipboard went through since the last look, oldest first: each
    // copy another application made, however quickly they followed each other.
    void captureNewCopies();
    // Marks the clipboard's current state as our own, so the poll passes over it.
    void syncChangeCountToPasteboard();
    qint64 lastSeenChangeCount() const { return changeCount_; }

    // --- Privacy filters -----------------------------------------------------------------------
    static const QSet<QString>& skipPasteboardMarkers();
    static bool shouldSkipForMarkers(const QStringList& types);
    bool isExcludedApp(const QString& appName) const;
    bool shouldBlockContent(const QString& text) const;
    // The same test under the settings given; any thread.
    static bool blocksContent(const QString& text, bool blockPasswords, bool blockBanking);
    // Equal for canonically equivalent texts, different otherwise; any thread.
    static QByteArray normalizedDigest(const QString& text);
    static bool sameText(const QString& a, const QString& b);
    // The words whose presence anywhere in a copied text, in any letter case, blocks it while
    // "blockPasswords" is on.
    static const QStringList& passwordKeywords();
    // What of the user's privacy settings cannot be read (worded for the user), or nothing. Tries
    // the rules again when their last read failed.
    std::optional<QString> unreadablePrivacySettings();

    // --- Capture pipeline ----------------------------------------------------------------------
    void captureClipboard();
    static std::vector<ItemPtr> plannedFileItems(const QList<QUrl>& urls, const std::optional<QString>& sourceApp,
                                                 const std::optional<QString>& mostRecentFileURL);
    // The PDF kept with an image: its bytes with the type identifier, when present and within `cap`.
    static std::optional<std::pair<QByteArray, QString>> vectorPayload(const std::optional<QByteArray>& pdf,
                                                                       qint64 cap);
    static constexpr qint64 richDataCap = 2'000'000;
    // Images from this size on are written into the store off the main thread before their save.
    static constexpr qsizetype largeImageBytes = 1024 * 1024;
    // Texts from this length (UTF-16 units) on are filtered, examined and written into the store
    // off the main thread; the copies made after one wait until it is in (see captureLongText).
    static constexpr qsizetype longTextLength = 128 * 1024;

    // --- Retention -----------------------------------------------------------------------------
    // The retention periods offered, in days.
    static const QList<int>& retentionChoices();
    // The stored period when it is one of retentionChoices(), else the default.
    static int retentionDays(const platform::UserDefaults& defaults);
    static bool setRetentionDays(int days, platform::UserDefaults& defaults);
    static void migrateHistoryCleanup(platform::UserDefaults& defaults, std::optional<bool> hasExistingData);
    static std::vector<ItemPtr> itemsToSweep(const std::vector<ItemPtr>& items, const QDateTime& cutoff);
    // The same rule as a store query, for counting without loading the items.
    static platform::FetchDescriptor<ClipboardItem> sweepDescriptor(const QDateTime& cutoff);
    // The sweep: selects at once, then removes a slice of items per turn of the event loop, so a
    // long history never holds the main thread for long. One sweep at a time.
    void applyCleanupPolicy();
    bool isSweeping() const { return !sweepQueue_.empty(); }
    // Items removed by one turn of the sweep.
    static constexpr size_t sweepSlice = 250;
    void scheduleCleanupSweep(double seconds);
    void startCleanupTriggers();

    // --- Missing files -------------------------------------------------------------------------
    struct FileRefSnapshot {
        QUuid id;
        QString path;
        bool isImage = false;
        friend bool operator==(const FileRefSnapshot&, const FileRefSnapshot&) = default;
    };
    // Scans off the main thread; `completion` gets the ids on the main thread, in list order.
    void missingFileItemIDs(std::function<void(QList<QUuid>)> completion);
    static std::vector<FileRefSnapshot> fileRefSnapshots(const std::vector<ItemPtr>& items);
    static QList<QUuid> missingFileCandidateIDs(const std::vector<FileRefSnapshot>& snapshots,
                                                const QSet<QString>& mountedVolumes,
                                                const QSet<QString>& nonLocalVolumes, const QString& iCloudRoot);

    // --- History mutations ---------------------------------------------------------------------
    int removeItems(const QList<QUuid>& ids);
    // Clear History, whichever window asks: removes the items and forgets the link previews that
    // no remaining item uses. The number removed.
    int clearHistory(const QList<QUuid>& ids);
    void deleteItems(const std::vector<ItemPtr>& items);
    bool canUndoDelete() const { return !deletedBatches_.empty(); }
    int undoLastDelete();
    static void restampForRestore(const std::vector<ItemPtr>& items, const QDateTime& date);
    void removeFromGroup(const ItemPtr& item, const QUuid& collectionID);
    // Launch-time repair of ids, pins and Saved membership; skipped while the history could not
    // be read, since every member would look dangling.
    void reconcileReservoirMembership();
    // One-shot, once the history was read: files every pinned item under the Saved group. Done
    // (flag "didMigratePinnedToSaved_v1") only when the group and its members were saved;
    // otherwise the next launch tries again.
    void migratePinnedToSavedIfNeeded(platform::UserDefaults& defaults);
    void deleteGroup(const std::shared_ptr<ClipboardCollection>& group, bool keepItems);
    // Replaces the list with the stored history; when the store cannot be read, the list stays
    // as it is and isHistoryLoaded() turns false.
    void loadItems();
    // Loads the history without keeping the caller waiting for a long one: the newest slice now,
    // the rest a slice per turn of the event loop, appended below. Captures made meanwhile go on
    // top as usual; a full loadItems() ends it. historyLoaded() tells when the list is whole.
    void loadItemsInSlices();
    // True once the list holds the whole stored history; false while loading and after a read
    // that failed.
    bool isHistoryLoaded() const { return historyLoaded_; }
    // Runs `work` once the history is whole: now, or on historyLoaded() (never for a history
    // that could not be read).
    void whenHistoryLoaded(std::function<void()> work);
    // Lists the copies made during demo mode, in order, at the front (the last one first); they
    // were stored as they came.
    void ingestBufferedCaptures(const std::vector<ItemPtr>& captures);
    void recordUse(const std::vector<ItemPtr>& items);
    ItemPtr item(const QUuid& id) const;

    // --- Writers -------------------------------------------------------------------------------
    // Every writer takes the clipboard's new state as our own, so the poll passes over it.
    enum class WriteResult {
        written,
        superseded, // the clipboard changed before the item was ready: nothing written
        // Refusals: nothing written, the clipboard unchanged.
        refused,        // nothing usable (an empty text, bytes that do not decode), or the clipboard refused it
        sourceMissing,  // the item's file is gone
        volumeOffline,  // the item's file lies on a drive that is not mounted
        notRegularFile, // the item's file is a device, a pipe or a folder: it is never read
        readTooSlow,    // the item's file was not read within fileReadDeadline
    };
    static bool isRefusal(WriteResult result) { return result != WriteResult::written && result != WriteResult::superseded; }
    // How long a write waits for the item's file (looked up and read on a worker) before it
    // gives up: a file on a stalled network or FUSE volume must not hold a paste.
    static constexpr double fileReadDeadline = 3.0;
    // Puts one item on the clipboard. A text is written before this returns. An image or a file
    // is prepared on a worker (a named file is opened only when it is a regular file and read
    // within fileReadDeadline, images are decoded within the decode budget and encoded there)
    // and written once ready, unless the clipboard changed or another write began meanwhile.
    // `done` runs once, on the main thread.
    void write(const ItemPtr& item, std::function<void(WriteResult)> done);
    // False when the clipboard refused the write.
    bool writeMergedText(const std::vector<ItemPtr>& items, const QString& separator);
    bool writeOutgoingText(const QString& text);
    // An empty list clears the clipboard.
    bool writeFileURLs(const QList<QUrl>& urls);
    // The largest file an image item's own file may be to be decoded (within the decode budget).
    static constexpr qint64 imageFileByteCap = 256LL * 1024 * 1024;
    static platform::PasteboardContent richPasteboardItem(const QString& content,
                                                          const std::optional<QByteArray>& rtfData,
                                                          const std::optional<QByteArray>& htmlData);

Q_SIGNALS:
    // Before the list, the privacy mode or an item's fields change.
    void objectWillChange();
    void itemsChanged();
    void privacyModeChanged(bool on);
    // The history list is whole (after loadItemsInSlices()).
    void historyLoaded();

private:
    // Holds capture, or lifts the hold, as the readability of the privacy settings asks; false
    // when this capture must not run.
    bool privacySettingsAllowCapture();
    void applyPrivacyMode(bool on);
    void addItem(const ItemPtr& item);
    // The rtf and html forms of the copy being read, within richDataCap.
    struct RichForms {
        std::optional<QByteArray> rtf;
        std::optional<QByteArray> html;
    };
    static RichForms keptRichForms(platform::Pasteboard& pasteboard);
    // One line of capture's log: what became of a copy.
    static void say(const char* message);
    // Capture of a text from longTextLength on: its filters, rules, type, digest and character
    // count are worked out on a worker, then finishLongText() takes it in on the main thread.
    void captureLongText(const QString& text, const std::optional<QString>& source);
    struct LongTextVerdict;
    void finishLongText(const LongTextVerdict& verdict, const RichForms& rich, const std::optional<QString>& source,
                        const QDateTime& capturedAt);
    void insertReadyCaptures();
    void insertAtFront(const ItemPtr& item);
    void removeById(const QSet<QUuid>& ids);
    void replaceItems(ItemList items);
    void loadNextSlice();
    void flushHistory();
    ItemPtr detachedCopy(const ClipboardItem& item) const;
    WriteResult writeText(const ClipboardItem& item);
    // Every write of ours reaches the clipboard here, after the copies other applications made
    // before it were captured.
    bool writeToPasteboard(const platform::PasteboardContent& content);
    void captureBeforeOwnWrite();
    void finishPendingWrite(quint64 serial, const std::optional<platform::PasteboardContent>& content,
                            WriteResult refusal, bool textInstead);
    // The deadline of the pending write's file: given up unless the worker is past the file.
    void pendingWriteDeadlinePassed(quint64 serial);
    // Tells the write still being prepared that it will not be written.
    void supersedePendingWrite();
    // The duplicate test of a capture against the newest item; a long content is read only when
    // the remembered digest of its normalised form matches.
    bool isSameAsNewest(const QString& text) const;
    QByteArray contentDigest(const ItemPtr& item, const QString* knownContent = nullptr) const;
    std::optional<qint64> indexOf(const QUuid& id) const;

    Dependencies d_;
    platform::UserDefaults* cleanupDefaults_;
    ItemList items_;
    // Id → slot; an item's index is its slot minus `slotBase_`. Front inserts only lower the base,
    // so a capture costs the same whatever the history's size; removals rebuild lazily.
    mutable QHash<QUuid, qint64> slots_;
    mutable bool slotsDirty_ = true;
    qint64 slotBase_ = 0;
    bool isPrivacyMode_ = false;
    // Why capture is held (the message the user got), while it is.
    std::optional<QString> captureHold_;
    // The user turned capture back on over unreadable settings; cleared once they read again.
    bool captureHoldOverridden_ = false;
    bool historyLoaded_ = false;
    qint64 changeCount_ = 0;
    // A long text is being examined off the main thread: no other copy is taken meanwhile.
    bool longTextInHand_ = false;
    // Copies may wait in the clipboard's queue that the poll has not taken yet.
    bool copiesMayWait_ = false;
    // The item being prepared on a worker; any later write supersedes it.
    struct PendingWrite {
        quint64 serial = 0;
        ItemPtr item;
        std::function<void(WriteResult)> done;
        qint64 changeCount = 0;
        // Set by the worker once it is done with the item's file (or it had none).
        std::shared_ptr<std::atomic<bool>> fileDone;
        // Ends the worker's reading early; the deadline's timer, cancelled when the write ends.
        std::shared_ptr<std::atomic<bool>> abandoned;
        std::function<void()> cancelDeadline;
    };
    std::optional<PendingWrite> pendingWrite_;
    quint64 writeSerial_ = 0;
    QTimer* timer_ = nullptr; // the poll, or the look again after a batch
    std::function<void()> pendingCleanupSweep_;
    // The sweep under way: its cut-off and the items it has still to remove.
    void removeSweepSlice();
    QDateTime sweepCutoff_;
    std::deque<ItemPtr> sweepQueue_;
    std::vector<QMetaObject::Connection> cleanupObservers_;
    // What a delete took, for undo: copies of the items, and whether they were stored (demo
    // mode's items never are, and an undo must not store them).
    struct DeletedBatch {
        std::vector<ItemPtr> copies;
        bool stored = true;
    };
    std::vector<DeletedBatch> deletedBatches_;
    std::vector<DeletedBatch> setAsideBatches_;
    // Captures on their way into the store and the list, oldest first. One made during demo
    // mode is listed when demo mode ends, not now.
    struct PendingInsert {
        ItemPtr item;
        bool ready = false;
        bool listed = true;
    };
    std::deque<PendingInsert> pendingInserts_;
    // Expires with the manager: work finishing on another thread checks it first.
    std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);
    struct ContentDigest {
        std::weak_ptr<ClipboardItem> item;
        quint32 revision = 0;
        QByteArray digest;
    };
    mutable ContentDigest newestDigest_;
    // Rows still to load by loadItemsInSlices(), in list order.
    std::vector<qint64> pendingRows_;
    size_t nextPendingRow_ = 0;
};
