#pragma once

#include "Chordwell/CustomKeyboardShortcut.h"
#include "Marbletab/Models/ClipboardCollection.h"
#include "Marbletab/Models/ClipboardItem.h"
#include "Marbletab/Models/FormatPreset.h"
#include "Marbletab/Models/SmartList.h"
#include "Marbletab/Persistence/ExportFormat.h"
#include "Marbletab/Services/AutoPasteService.h"
#include "Marbletab/Services/ClipboardManager.h"
#include "Marbletab/Utilities/DatePhraseDetector.h"
#include "Marbletab/ViewModels/HistoryFacts.h"
#include "Marbletab/ViewModels/ListEdit.h"
#include "Marbletab/ViewModels/LongTextMatches.h"
#include "Marbletab/ViewModels/OverlayFilter.h"
#include "Marbletab/ViewModels/PastePreparation.h"
#include "Marbletab/ViewModels/SearchSection.h"
#include "Marbletab/ViewModels/SortMode.h"
#include "Platform/ObjectStore/RowSet.h"

#include <QDateTime>
#include <QHash>
#include <QIcon>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

class ClipboardManager;
class SnippetManager;
class StorageManager;
namespace platform {
class UserDefaults;
}

// The overlay's view model. Mirrors the capture service's history and privacy flag and the
// library store's groups and smart lists, holds the overlay's working state (surface, query, type
// filter, sort mode, two bits of sheet state) and publishes what the overlay lists:
// `filteredItems`, and `searchSections` while a query is in force, recomputed by applyFilters()
// whenever an input changes. Also words paste outcomes, prepares batch commits and carries out the
// item actions of the overlay's commands and menus. Has no window; main thread only.
//
// Service state arrives one main-loop turn after it changed (a queued delivery that reads the
// service's current value), never inside the call that changed it.
class ClipboardViewModel : public QObject {
    Q_OBJECT

public:
    using ItemPtr = std::shared_ptr<ClipboardItem>;
    using ItemList = std::vector<ItemPtr>;
    using CollectionPtr = std::shared_ptr<ClipboardCollection>;
    using CollectionList = std::vector<CollectionPtr>;
    using SmartListPtr = std::shared_ptr<SmartList>;
    using SmartListList = std::vector<SmartListPtr>;

    // The store rows of the items whose saved searchable texts (content, type label, tags,
    // source application, notes) contain `needle` under the search's case-insensitive
    // containment, exactly, asked about the rows `among` (sorted; rows outside it may be left
    // out); nullopt when no such answer is available, and those items are tested by the rule.
    // The answer speaks for the saved state only: an item with unsaved changes (or never stored)
    // is always tested by the rule. The date phrase of a query is tested apart. With
    // `unsearched`, rows whose texts are too long to answer for at once are put there and left
    // out of the answer.
    using SearchCandidates = std::function<std::optional<platform::RowSet>(
        const QString& needle, std::span<const qint64> among, std::vector<qint64>* unsearched)>;

    struct Dependencies {
        ClipboardManager* clipboardManager = nullptr;
        SnippetManager* snippetManager = nullptr;
        StorageManager* storageManager = nullptr;
        // The surface keys live here.
        platform::UserDefaults* settings = nullptr;
        std::function<QDateTime()> now;
        // Date phrases of the search field, with the calendar their day windows are taken in.
        std::shared_ptr<const DatePhraseDetector> dateDetector;
        // Answers the text search from an index; live: no answer (a plain scan).
        SearchCandidates searchCandidates;
        // Searches the long contents of saved items off the main thread (see LongTextMatches);
        // live: through the index's store. Without it such an item is listed only when its notes,
        // tags, type or source application hold the text.
        LongTextMatches::Search searchLongTexts;
        // Demo mode shows items that were never stored.
        std::function<bool()> isDemoActive;
        // Usage statistics count every non-empty search.
        std::function<void()> recordSearch;
        // The overlay's shortcut of the undo-delete action; nullopt while the application's local
        // shortcut store is not available. Live: nullopt until the delegate provides that store.
        std::function<std::optional<chordwell::CustomKeyboardShortcut>()> undoShortcut;
        // A desktop notification with a title and a plain-text body; `undelivered` runs later
        // when the desktop cannot show it (no notification service).
        std::function<void(const QString& title, const QString& body, std::function<void()> undelivered)>
            postNotification;
        // The paste-feedback toast.
        std::function<void(const QString& message, bool isFailure)> presentFeedback;
        // Writes an export file named `baseName` plus the format's extension; its path, or the
        // error's description.
        struct ExportResult {
            std::optional<QString> path;
            QString error;
        };
        std::function<ExportResult(ExportFormat format, const ItemList& items, const QString& baseName,
                                   bool includeSnippets, bool includeStats)>
            exportFile;
        // Shows a written file in the file manager, when the desktop has one; nothing else.
        std::function<void(const QUrl& file)> revealFile;
        // A file for an image or file item (a temporary PNG for image bytes), or none.
        std::function<std::optional<QUrl>(const ClipboardItem& item)> temporaryFileURL;
        // The separator chosen for merged texts.
        std::function<QString()> textSeparator;

        static Dependencies live();
    };

    // Which surface the settings remember.
    enum class PersistedSurfaceKind { history, saved, group, smartList };
    struct PersistedSurface {
        PersistedSurfaceKind kind = PersistedSurfaceKind::history;
        CollectionPtr collection;
        SmartListPtr smartList;
    };

    // The written order of a batch: oldest copy first, or newest first.
    enum class BatchPasteOrder { chronological, reversed };

    // A query split into lowercase tags ("#" tokens, without duplicates) and the free words.
    struct ParsedQuery {
        QStringList tags;
        QString text;
        bool isEmpty() const { return tags.isEmpty() && text.isEmpty(); }
        friend bool operator==(const ParsedQuery&, const ParsedQuery&) = default;
    };
    // A half-open span of time: `start` belongs to it, `end` does not.
    struct DateRange {
        QDateTime start;
        QDateTime end;
        bool contains(const QDateTime& moment) const { return start <= moment && moment < end; }
        friend bool operator==(const DateRange&, const DateRange&) = default;
    };
    // The tag token being typed at the end of a query.
    struct CompleterContext {
        QString partial;
        QStringList priorTags;
        friend bool operator==(const CompleterContext&, const CompleterContext&) = default;
    };

    // The rows of one section of what the pipeline lists, as positions in `items`; a list without
    // sections is one section without an id.
    struct RowSection {
        QString id;
        QString title;
        QString icon;
        std::vector<quint32> rows;
        friend bool operator==(const RowSection&, const RowSection&) = default;
    };

    // Gathers updates: the filter pipeline runs once when the outermost batch ends, and only if an
    // update inside asked for it.
    class UpdateBatch {
    public:
        explicit UpdateBatch(ClipboardViewModel& viewModel);
        ~UpdateBatch();
        UpdateBatch(const UpdateBatch&) = delete;
        UpdateBatch& operator=(const UpdateBatch&) = delete;

    private:
        ClipboardViewModel& viewModel_;
    };

    // Subscribes to the services; their current values arrive on the next main-loop turns.
    explicit ClipboardViewModel(Dependencies dependencies = Dependencies::live(), QObject* parent = nullptr);
    ~ClipboardViewModel() override;

    // --- Published state ---------------------------------------------------------------------
    const ItemList& items() const
    {
        catchUpItems();
        return items_;
    }
    const ItemList& filteredItems() const { return *filteredItems_; }
    const std::vector<SearchSection>& searchSections() const { return *searchSections_; }
    // The same lists to hold on to: a run of the pipeline publishes new ones and never changes
    // what it published before, with one exception: when a list without sections follows one
    // without sections and only a few items came, went or moved (a capture, an item used again in
    // recent-use order, a deletion), the item list is edited in place and listEdit() says how.
    using SharedItemList = std::shared_ptr<const ItemList>;
    using SharedSections = SharedSearchSections;
    const SharedItemList& sharedFilteredItems() const { return filteredItems_; }
    const SharedSections& sharedSearchSections() const { return searchSections_; }
    // When each item of `filteredItems` was copied (milliseconds since 1970), in the same order,
    // for counts that would otherwise read every listed item.
    const std::vector<qint64>& filteredCopiedAt() const { return filteredCopiedAt_; }
    // Counts the lists published: a run that lists the same rows as the last keeps its lists.
    quint64 publication() const { return publication_; }
    // How the item list of the publication before this one was edited in place into this one's;
    // null when this publication's list was made afresh.
    const ListEdit* listEdit() const { return listEdit_ ? &*listEdit_ : nullptr; }
    bool isSearchActive() const { return isSearchActive_; }
    bool didWidenSearch() const { return didWidenSearch_; }
    SortMode sortMode() const { return sortMode_; }
    bool isPrivacyMode() const { return isPrivacyMode_; }
    const CollectionPtr& selectedCollection() const { return selectedCollection_; }
    const CollectionList& collections() const { return collections_; }
    const SmartListPtr& selectedSmartList() const { return selectedSmartList_; }
    const SmartListList& smartLists() const { return smartLists_; }
    const std::optional<QString>& frontmostAppContext() const { return frontmostAppContext_; }
    const std::optional<QIcon>& frontmostAppIcon() const { return frontmostAppIcon_; }
    OverlayFilter activeFilter() const { return activeFilter_; }
    // Sets the type filter without refiltering (the overlay's filter command uses setFilter); the
    // next search() refilters even for the same query.
    void setActiveFilter(OverlayFilter filter);
    bool showSnippets() const { return showSnippets_; }
    void setShowSnippets(bool shown);
    const ItemPtr& editingItem() const { return editingItem_; }
    void setEditingItem(ItemPtr item);
    // The query as last handed to search(query:).
    const QString& searchQuery() const { return searchQuery_; }

    ClipboardManager& clipboardManager() const { return *d_.clipboardManager; }
    SnippetManager& snippetManager() const { return *d_.snippetManager; }
    StorageManager& storageManager() const { return *d_.storageManager; }

    // --- Surfaces ----------------------------------------------------------------------------
    CollectionPtr savedGroup() const;
    CollectionList namedGroups() const;
    SmartListPtr currentAppList() const;
    // The selected group's members, or the unsaved history (also while a smart list is shown),
    // in history order.
    const ItemList& surfaceItems() const;
    // Their number, without listing them.
    int surfaceCount() const;
    QString surfaceName() const;
    CollectionPtr lastUsedReservoir() const;
    SmartListPtr lastOpenedSmartList() const;
    PersistedSurface persistedSurface() const;

    // Asks the capture service to reload the history, then refilters.
    void loadItems();
    void search(const QString& query);
    void setFilter(OverlayFilter filter);
    // None means History. Resets the type filter and remembers the surface.
    void setReservoir(const CollectionPtr& collection);
    void setSmartList(const SmartListPtr& list);
    void captureFrontmostContext(const std::optional<QString>& name, const std::optional<QIcon>& icon);
    // The three restores neither remember the surface nor touch the type filter.
    void resetSurfaceToHistory();
    void restoreSurface(const CollectionPtr& collection);
    void restoreSmartList(const SmartListPtr& list);
    void setSortMode(SortMode mode);

    // --- The filter pipeline -----------------------------------------------------------------
    // Recomputes `filteredItems`, `searchSections`, `isSearchActive` and `didWidenSearch`.
    void applyFilters();
    // Whether the published lists are on screen (true until told otherwise). While they are not,
    // a change of the history, the groups or the smart lists runs no filter (a capture would
    // otherwise list the whole history again for nobody): the lists are stale until the next
    // input that refilters, such as a showing's search(), or at the latest one main-loop turn
    // after they are shown again.
    void setListsShown(bool shown);

    // --- Tags --------------------------------------------------------------------------------
    // Distinct tags of the live items (first written form wins), sorted ignoring case.
    const QStringList& allTags() const;
    // The same tags, most used first, ties sorted ignoring case.
    const QStringList& tagsByFrequency() const;
    void addTag(const ItemPtr& item, const QString& tag);
    void removeTag(const ItemPtr& item, const QString& tag);
    static std::optional<QString> normalizeTag(const QString& tag);
    static QString toggleTagToken(const QString& tag, const QString& query);
    static std::optional<CompleterContext> completerContext(const QString& query);
    static QString applyCompletion(const QString& query, const QString& chosenTag);
    static QStringList rankedTagCompletions(const QStringList& candidates, const QString& partial,
                                            const QStringList& excluding, int limit);

    // --- Item actions and notices ------------------------------------------------------------
    void deleteItems(const ItemList& items);
    // The panel toast's text, or none when no item was removed.
    std::optional<QString> clearHistory(const QSet<QUuid>& ids);
    bool isSaved(const ClipboardItem& item) const;
    // How many items changed membership of the Saved group. Demo mode's items are left out of
    // the groups (the user is told), here and in addToGroup().
    int setSaved(const ItemList& items, bool saved);
    void addToGroup(const ItemList& items, const QUuid& collectionID);
    // What an export tells the user where it is started: the whole path of the file it wrote, or
    // why it wrote none.
    struct ExportNotice {
        QString text;
        bool failed = false;
    };
    // Writes the history in `format`, shows the file in the file manager when there is one and
    // posts the notice as a desktop notification too (when notifications are on).
    // Refused while demo mode shows its data (the notice says why).
    ExportNotice exportHistory(ExportFormat format, bool includeSnippets = false, bool includeStats = false);
    static QString demoItemsNotFiledMessage();
    static QString exportRefusedInDemoModeMessage();
    // A desktop notification titled "Tovan".
    void showNotification(const QString& message);

    // --- Batch commit and paste preparation --------------------------------------------------
    // Writes a selection: two or more texts merged, images and files as one file list, a mixed
    // selection as its anchor alone. `done` gets what was written, on the main thread: at once,
    // except for an anchor that is an image or a file, which is prepared on a worker; not at all
    // when a newer write superseded that one.
    void commitBatch(const ItemList& items, const ItemPtr& anchor, bool optionHeld, BatchPasteOrder order,
                     std::function<void(const PastePreparation&)> done);
    bool writeFormatted(const ItemPtr& item, const FormatPreset& preset);
    bool writePlainText(const ItemPtr& item);
    // Copies a text that is not a stored item and shows the outcome in the feedback toast.
    void copyTextWithFeedback(const QString& text, const QString& detail);
    static bool isTextLike(const ClipboardItem& item);
    // The toast detail for an item whose write was refused, from the writer's reason (no file is
    // looked at here): an empty text or unreadable image data asks for an item with content; a
    // file (or an image kept only as a file) says what is wrong with it and what to do.
    static QString unwritableItemDetail(const ClipboardItem& item, ClipboardManager::WriteResult refusal);

    // --- Paste outcome texts -----------------------------------------------------------------
    // The feedback toast's text for an outcome, or none when nothing is to be shown.
    static std::optional<QString> pasteOutcomeMessage(const AutoPasteService::Outcome& outcome,
                                                      const PastePreparation& preparation);
    using Presenter = std::function<void(const QString& message, bool isFailure)>;
    // Shows the outcome's text (through `present`, else the feedback toast); a quiet copy shows
    // nothing when it succeeded.
    void reportPasteOutcome(const AutoPasteService::Outcome& outcome, const PastePreparation& preparation,
                            bool quietCopy = false, const Presenter& present = {});

    // --- Orders ------------------------------------------------------------------------------
    static ItemList sortedForHistory(const ItemList& items, SortMode mode);
    static ItemList sortedForReservoir(const ItemList& items, const QDateTime& asOf);

    // --- Query parsing and matching ----------------------------------------------------------
    static ParsedQuery parseQuery(const QString& query);
    static bool itemMatchesQuery(const ClipboardItem& item, const QString& text,
                                 const std::optional<DateRange>& dateRange);
    static bool itemMatchesAllTags(const QStringList& itemTags, const QStringList& queryTags);
    static std::optional<DateRange> searchDateRange(const QString& text, const DatePhraseDetector& detector);

    // --- Everywhere search -------------------------------------------------------------------
    // The complete answer at once: every text the index leaves open, however long, is read on
    // the calling thread, so this is not for a keystroke (the lists search long texts off the
    // main thread and follow their answers).
    static std::vector<SearchSection> crossRoomSections(const ItemList& items, const CollectionList& collections,
                                                        const SmartListList& smartLists, const ParsedQuery& parsed,
                                                        OverlayFilter activeFilter,
                                                        const std::optional<QString>& frontmostApp, SortMode sortMode,
                                                        const std::optional<QUuid>& activeCollectionID,
                                                        const std::optional<QUuid>& activeSmartListID,
                                                        const QDateTime& now, const DatePhraseDetector& dateDetector,
                                                        const SearchCandidates& candidates = {});

Q_SIGNALS:
    // Before any published field is assigned (also when the value stays the same).
    void objectWillChange();
    // After the field changed.
    void itemsChanged();
    // After applyFilters() assigned all four of its outputs.
    void filteredItemsChanged();
    void privacyModeChanged(bool on);
    void collectionsChanged();
    void smartListsChanged();
    // The selected group or smart list changed.
    void surfaceChanged();
    void activeFilterChanged();
    void sortModeChanged();
    void showSnippetsChanged();
    void editingItemChanged();
    // A notice of showNotification() that the desktop could not show.
    void notificationUndelivered(const QString& message);

private:
    // Tells the user when `items` hold demo items, which stay out of the groups.
    void tellWhenDemoItemsStayOut(const ItemList& items);
    // The service values the view model mirrors; each arrives on a later main-loop turn.
    enum Delivery : quint8 { itemsDelivery = 1, privacyDelivery = 2, collectionsDelivery = 4, smartListsDelivery = 8 };
    void scheduleDelivery(Delivery delivery);
    void deliver(Delivery delivery);
    void deliverItems();
    // Takes in the history's changes delivered since the list was last read.
    void catchUpItems() const;
    void deliverPrivacyMode();
    void deliverCollections();
    void deliverSmartLists();
    // applyFilters() on inputs that left the cached lists valid; inside a batch, at its end.
    void refilter();
    // refilter() for a change of the services' state: only while the lists are shown.
    void refilterIfShown();
    void runFilters();
    // What a run listed, by the revision of the facts its rows point into.
    struct PublishedRows {
        quint64 factsRevision = 0;
        bool sectioned = false;
        std::vector<RowSection> sections;
        friend bool operator==(const PublishedRows&, const PublishedRows&) = default;
    };
    // Publishes the lists of `rows`, or keeps the published ones when they hold the same rows.
    void publish(PublishedRows rows);
    // Edits the published item list into the one of `rows` when that is a small change of a list
    // no section shares; whether it did.
    bool editInPlace(const PublishedRows& rows);
    void persistSurface(const CollectionPtr& collection);
    void assignSelection(const CollectionPtr& collection, const SmartListPtr& list);
    // Bumps the revision the cached tag lists and surface items belong to.
    void invalidateCaches();
    QString undoHint() const;
    // Pins the item and saves when `collectionID` now holds it; whether it does.
    bool pinIfMember(const ItemPtr& item, const QUuid& collectionID);

    Dependencies d_;
    quint8 pendingDeliveries_ = 0;
    int batchDepth_ = 0;
    bool filtersPending_ = false;
    // An input changed without a run (the type filter, or service state while the lists are not
    // shown).
    bool filtersStale_ = false;
    bool listsShown_ = true;
    quint64 publication_ = 0;
    std::optional<PublishedRows> publishedRows_;

    // The history as last taken in, and whether changes wait (see deliverItems()). Read them
    // after catchUpItems().
    mutable ItemList items_;
    // What the pipeline reads of each item of `items_`, in the same order.
    mutable HistoryFacts facts_;
    mutable bool itemsBehind_ = false;
    // What the last search's text ruled out, for the next keystroke.
    HistoryFacts::TextVerdicts textVerdicts_;
    // The search's answers for long texts, found off the main thread.
    LongTextMatches longTextMatches_;
    SharedItemList filteredItems_ = std::make_shared<const ItemList>();
    // The same list while no published section shares it: the one list editInPlace() may change.
    std::shared_ptr<ItemList> editableItems_;
    std::optional<ListEdit> listEdit_;
    SharedSections searchSections_ = noSearchSections();
    std::vector<qint64> filteredCopiedAt_;
    bool isSearchActive_ = false;
    bool didWidenSearch_ = false;
    SortMode sortMode_ = SortMode::recency;
    bool isPrivacyMode_ = false;
    CollectionPtr selectedCollection_;
    CollectionList collections_;
    SmartListPtr selectedSmartList_;
    SmartListList smartLists_;
    std::optional<QString> frontmostAppContext_;
    std::optional<QIcon> frontmostAppIcon_;
    OverlayFilter activeFilter_ = OverlayFilter::all;
    bool showSnippets_ = false;
    ItemPtr editingItem_;
    QString searchQuery_;

    // Derived lists, valid for one revision of the inputs they read.
    quint64 revision_ = 1;
    mutable quint64 allTagsRevision_ = 0;
    mutable QStringList allTags_;
    mutable quint64 tagsByFrequencyRevision_ = 0;
    mutable QStringList tagsByFrequency_;
    mutable quint64 surfaceItemsRevision_ = 0;
    mutable ItemList surfaceItems_;
    mutable quint64 surfaceCountRevision_ = 0;
    mutable int surfaceCount_ = 0;
};
