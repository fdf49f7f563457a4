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
#include "Marbletab/ViewModels/FilterPipeline.h"
#include "Marbletab/ViewModels/HistoryFacts.h"
#include "Marbletab/ViewModels/HistoryMirror.h"
#include "Marbletab/ViewModels/HistoryOrder.h"
#include "Marbletab/ViewModels/ItemActions.h"
#include "Marbletab/ViewModels/ItemTags.h"
#include "Marbletab/ViewModels/ListEdit.h"
#include "Marbletab/ViewModels/LongTextMatches.h"
#include "Marbletab/ViewModels/OverlayFilter.h"
#include "Marbletab/ViewModels/PasteOutcomeText.h"
#include "Marbletab/ViewModels/PastePreparation.h"
#include "Marbletab/ViewModels/PasteWriter.h"
#include "Marbletab/ViewModels/SearchQuery.h"
#include "Marbletab/ViewModels/SearchSection.h"
#include "Marbletab/ViewModels/SortMode.h"
#include "Marbletab/ViewModels/SurfaceSelection.h"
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

// The overlay's view model: the one object the overlay's views talk to. It holds the overlay's
// working state (query, type filter, sort mode, two bits of sheet state) and wires its
// collaborators, each with one job:
//   HistoryMirror     the service state it reads (history, privacy flag, groups, smart lists)
//   SurfaceSelection  the surface shown (History, a group, a smart list) and the one remembered
//   FilterPipeline    what the overlay lists (`filteredItems`, `searchSections`), made again
//                     whenever an input changes
//   ItemTags          the tags in use, and tagging an item
//   PasteWriter       what a commit puts on the clipboard, and the toast that tells of it
//   ItemActions       the item actions of the commands and menus, and their notifications
// Has no window; main thread only.
//
// Service state arrives one main-loop turn after it changed (a queued delivery that reads the
// service's current value), never inside the call that changed it.
class ClipboardViewModel : public QObject {
    Q_OBJECT

public:
    using ItemPtr = HistoryMirror::ItemPtr;
    using ItemList = HistoryMirror::ItemList;
    using CollectionPtr = HistoryMirror::CollectionPtr;
    using CollectionList = HistoryMirror::CollectionList;
    using SmartListPtr = HistoryMirror::SmartListPtr;
    using SmartListList = HistoryMirror::SmartListList;
    using SearchCandidates = ::SearchCandidates;
    using PersistedSurfaceKind = ::PersistedSurfaceKind;
    using PersistedSurface = ::PersistedSurface;
    using BatchPasteOrder = ::BatchPasteOrder;
    using ParsedQuery = ::ParsedQuery;
    using DateRange = ::DateRange;
    using ExportNotice = ::ExportNotice;
    using Presenter = PasteWriter::Presenter;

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
        using ExportResult = ::ExportResult;
        std::function<ExportResult(ExportFormat format, const ItemList& items, const QString& baseName,
                                   bool includeSnippets, bool includeStats)>
            exportFile;
        // Shows a written file in the file manager, when the desktop has one; nothing else.
        std::function<void(const QUrl& file)> revealFile;
        // The separator chosen for merged texts.
        std::function<QString()> textSeparator;

        static Dependencies live();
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
    const ItemList& items() const { return mirror_.items(); }
    const ItemList& filteredItems() const { return *lists().items(); }
    const std::vector<SearchSection>& searchSections() const { return *lists().sections(); }
    // The published lists themselves, to hold on to: a run of the pipeline publishes new ones and
    // never changes what it published before, with one exception: when a list without sections
    // follows one without sections and only a few items came, went or moved (a capture, an item
    // used again in recent-use order, a deletion), the item list is edited in place and
    // listEdit() says how. Their copy times serve counts that would otherwise read every listed
    // item; publication() counts the runs that listed other rows than the last.
    const ListPublisher& lists() const { return pipeline_.lists(); }
    bool isSearchActive() const { return lists().isSearchActive(); }
    bool didWidenSearch() const { return lists().didWidenSearch(); }
    SortMode sortMode() const { return sortMode_; }
    bool isPrivacyMode() const { return mirror_.isPrivacyMode(); }
    const CollectionPtr& selectedCollection() const { return surface_.collection(); }
    const CollectionList& collections() const { return mirror_.collections(); }
    const SmartListPtr& selectedSmartList() const { return surface_.smartList(); }
    const SmartListList& smartLists() const { return mirror_.smartLists(); }
    const std::optional<QString>& frontmostAppContext() const { return surface_.frontmostApp(); }
    const std::optional<QIcon>& frontmostAppIcon() const { return surface_.frontmostAppIcon(); }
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
    CollectionPtr savedGroup() const { return mirror_.savedGroup(); }
    CollectionList namedGroups() const { return mirror_.namedGroups(); }
    SmartListPtr currentAppList() const { return mirror_.currentAppList(); }
    // The selected group's members, or the unsaved history (also while a smart list is shown),
    // in history order.
    const ItemList& surfaceItems() const { return surface_.items(); }
    // The surface shown, for what the view model does not answer itself (such as how many items
    // it holds, without listing them).
    const SurfaceSelection& surface() const { return surface_; }
    QString surfaceName() const { return surface_.name(); }
    CollectionPtr lastUsedReservoir() const { return surface_.lastUsedReservoir(); }
    SmartListPtr lastOpenedSmartList() const { return surface_.lastOpenedSmartList(); }
    PersistedSurface persistedSurface() const { return surface_.persisted(); }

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
    const QStringList& allTags() const { return tags_.all(); }
    const QStringList& tagsByFrequency() const { return tags_.byFrequency(); }
    void addTag(const ItemPtr& item, const QString& tag) { tags_.add(item, tag); }
    void removeTag(const ItemPtr& item, const QString& tag) { tags_.remove(item, tag); }

    // --- Item actions and notices ------------------------------------------------------------
    void deleteItems(const ItemList& items) { actions_.deleteItems(items); }
    std::optional<QString> clearHistory(const QSet<QUuid>& ids) { return actions_.clearHistory(ids); }
    bool isSaved(const ClipboardItem& item) const { return actions_.isSaved(item); }
    int setSaved(const ItemList& items, bool saved) { return actions_.setSaved(items, saved); }
    void addToGroup(const ItemList& items, const QUuid& collectionID) { actions_.addToGroup(items, collectionID); }
    ExportNotice exportHistory(ExportFormat format, bool includeSnippets = false, bool includeStats = false)
    {
        return actions_.exportHistory(format, includeSnippets, includeStats);
    }
    void showNotification(const QString& message) { actions_.showNotification(message); }

    // --- Batch commit and paste preparation --------------------------------------------------
    void commitBatch(const ItemList& items, const ItemPtr& anchor, bool altHeld, BatchPasteOrder order,
                     std::function<void(const PastePreparation&)> done)
    {
        writer_.commitBatch(items, anchor, altHeld, order, std::move(done));
    }
    bool writeFormatted(const ItemPtr& item, const FormatPreset& preset) { return writer_.writeFormatted(item, preset); }
    bool writePlainText(const ItemPtr& item) { return writer_.writePlainText(item); }
    void copyTextWithFeedback(const QString& text, const QString& detail) { writer_.copyTextWithFeedback(text, detail); }
    static bool isTextLike(const ClipboardItem& item) { return PasteWriter::isTextLike(item); }

    // --- Paste outcome texts -----------------------------------------------------------------
    static std::optional<QString> pasteOutcomeMessage(const AutoPasteService::Outcome& outcome,
                                                      const PastePreparation& preparation)
    {
        return PasteOutcomeText::message(outcome, preparation);
    }
    void reportPasteOutcome(const AutoPasteService::Outcome& outcome, const PastePreparation& preparation,
                            bool quietCopy = false, const Presenter& present = {})
    {
        writer_.reportPasteOutcome(outcome, preparation, quietCopy, present);
    }

    // --- Orders, queries and the everywhere search -------------------------------------------
    // The complete answer at once (see FilterPipeline::crossRoomSections()): not for a keystroke.
    static std::vector<SearchSection> crossRoomSections(const ItemList& items, const CollectionList& collections,
                                                        const SmartListList& smartLists, const ParsedQuery& parsed,
                                                        OverlayFilter activeFilter,
                                                        const std::optional<QString>& frontmostApp, SortMode sortMode,
                                                        const std::optional<QUuid>& activeCollectionID,
                                                        const std::optional<QUuid>& activeSmartListID,
                                                        const QDateTime& now, const DatePhraseDetector& dateDetector,
                                                        const SearchCandidates& candidates = {})
    {
        return FilterPipeline::crossRoomSections(items, collections, smartLists, parsed, activeFilter, frontmostApp,
                                                 sortMode, activeCollectionID, activeSmartListID, now, dateDetector,
                                                 candidates);
    }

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
    void notificationUndelivered(const QString& message, bool failed);

private:
    // The selected group or smart list went away with a delivery: the History is shown.
    void dropSelectionIf(bool gone);
    // applyFilters() on inputs that left the cached lists valid; inside a batch, at its end.
    void refilter();
    // refilter() for a change of the services' state: only while the lists are shown.
    void refilterIfShown();
    void runFilters();
    void assignSelection(const CollectionPtr& collection, const SmartListPtr& list);

    Dependencies d_;
    HistoryMirror mirror_;
    SurfaceSelection surface_;
    FilterPipeline pipeline_;
    ItemTags tags_;
    PasteWriter writer_;
    ItemActions actions_;

    int batchDepth_ = 0;
    bool filtersPending_ = false;
    // An input changed without a run (the type filter, or service state while the lists are not
    // shown).
    bool filtersStale_ = false;
    bool listsShown_ = true;
    SortMode sortMode_ = SortMode::recency;
    OverlayFilter activeFilter_ = OverlayFilter::all;
    bool showSnippets_ = false;
    ItemPtr editingItem_;
    QString searchQuery_;
};
