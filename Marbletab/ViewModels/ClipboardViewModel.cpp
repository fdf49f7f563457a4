// The view model's wiring: its collaborators' signals become its own, and each change of an input
// runs the filters again.
#include "Marbletab/ViewModels/ClipboardViewModel.h"

#include "Marbletab/Models/TextSeparator.h"
#include "Marbletab/Persistence/ExportImportManager.h"
#include "Marbletab/Persistence/HistorySearchIndex.h"
#include "Marbletab/Persistence/SnippetManager.h"
#include "Marbletab/Persistence/StorageManager.h"
#include "Marbletab/Services/ClipboardManager.h"
#include "Marbletab/Services/DemoMode/DemoModeController.h"
#include "Marbletab/Services/PasteFeedbackPresenter.h"
#include "Marbletab/Services/SharedDemoMode.h"
#include "Marbletab/Services/Statistics/AnalyticsManager.h"
#include "Platform/FileViewer.h"
#include "Platform/UserDefaults.h"
#include "Platform/UserNotifications.h"

#include <utility>

namespace {

// The dependencies a test may leave out.
ClipboardViewModel::Dependencies withDefaults(ClipboardViewModel::Dependencies d)
{
    // The clock comes first because the default date detector below is built with it, so an
    // injected clock reaches the detector too.
    if (!d.now)
        d.now = [] { return QDateTime::currentDateTimeUtc(); };
    if (!d.dateDetector)
        d.dateDetector = std::make_shared<DatePhraseDetector>(d.now);
    if (!d.isDemoActive)
        d.isDemoActive = [] { return false; };
    if (!d.recordSearch)
        d.recordSearch = [] {};
    if (!d.undoShortcut)
        d.undoShortcut = []() -> std::optional<chordwell::CustomKeyboardShortcut> { return std::nullopt; };
    return d;
}

} // namespace

ClipboardViewModel::Dependencies ClipboardViewModel::Dependencies::live()
{
    // The manager pointers and search functions are fetched now; the services used inside the
    // lambdas are looked up at each call.
    Dependencies d;
    d.clipboardManager = &ClipboardManager::shared();
    d.snippetManager = &SnippetManager::shared();
    d.storageManager = &StorageManager::shared();
    d.settings = &platform::UserDefaults::standard();
    d.now = [] { return QDateTime::currentDateTimeUtc(); };
    d.dateDetector = std::make_shared<DatePhraseDetector>(d.now);
    d.searchCandidates = HistorySearchIndex::shared().provider();
    d.searchLongTexts = HistorySearchIndex::shared().longTextSearch();
    d.isDemoActive = [] { return sharedDemoMode().isActive(); };
    d.recordSearch = [] { AnalyticsManager::shared().recordSearch(); };
    d.undoShortcut = []() -> std::optional<chordwell::CustomKeyboardShortcut> { return std::nullopt; };
    d.postNotification = [](const QString& title, const QString& body, std::function<void()> undelivered) {
        platform::UserNotifications::shared().post(title, body, std::move(undelivered));
    };
    d.presentFeedback = [](const QString& message, bool isFailure) {
        PasteFeedbackPresenter::shared().show(message, isFailure);
    };
    d.exportFile = [](ExportFormat format, const ItemList& items, const QString& baseName, bool includeSnippets,
                      bool includeStats) {
        // The export reads the stored statistics: a count still waiting to be stored goes first.
        if (includeStats)
            AnalyticsManager::shared().saveNow();
        const auto result = ExportImportManager::shared().exportAs(format, items, baseName, includeSnippets, includeStats);
        return ExportResult{result.value, result.error};
    };
    d.revealFile = [](const QUrl& file) { platform::FileViewer::reveal(file); };
    d.textSeparator = [] { return TextSeparators::current(); };
    return d;
}

// The three managers are dereferenced here and must not be null; withDefaults() supplies none of
// them. The parts read d_ and mirror_ while they are built, so both must be declared before the
// parts in the class, as members are initialised in declaration order.
ClipboardViewModel::ClipboardViewModel(Dependencies dependencies, QObject* parent)
    : QObject(parent), d_(withDefaults(std::move(dependencies))),
      mirror_(*d_.clipboardManager, *d_.snippetManager, *d_.storageManager),
      surface_(mirror_, d_.settings),
      pipeline_(mirror_, {d_.storageManager, d_.now, d_.dateDetector, d_.searchCandidates, d_.searchLongTexts,
                          d_.isDemoActive}),
      tags_(mirror_, *d_.storageManager),
      writer_({d_.clipboardManager, d_.textSeparator, d_.presentFeedback}),
      actions_(mirror_, {d_.clipboardManager, d_.snippetManager, d_.storageManager, d_.settings, d_.now,
                         d_.isDemoActive, d_.undoShortcut, d_.postNotification, d_.exportFile, d_.revealFile})
{
    connect(&mirror_, &HistoryMirror::willChange, this, &ClipboardViewModel::objectWillChange);
    // Listeners hear of the new items before the lists are filtered again; while the lists are
    // hidden, the filtering is only marked as due.
    connect(&mirror_, &HistoryMirror::itemsChanged, this, [this] {
        Q_EMIT itemsChanged();
        refilterIfShown();
    });
    connect(&mirror_, &HistoryMirror::privacyModeChanged, this, &ClipboardViewModel::privacyModeChanged);
    connect(&mirror_, &HistoryMirror::collectionsChanged, this, [this] {
        // A selection whose collection is gone is cleared first, so that the filters do not run
        // against it.
        dropSelectionIf(surface_.collectionGone());
        Q_EMIT collectionsChanged();
        refilterIfShown();
    });
    connect(&mirror_, &HistoryMirror::smartListsChanged, this, [this] {
        dropSelectionIf(surface_.smartListGone());
        Q_EMIT smartListsChanged();
        refilterIfShown();
    });

    connect(&pipeline_.lists(), &ListPublisher::willChange, this, &ClipboardViewModel::objectWillChange);
    connect(&pipeline_.lists(), &ListPublisher::published, this, &ClipboardViewModel::filteredItemsChanged);
    connect(&pipeline_, &FilterPipeline::longTextsAnswered, this, [this] { refilterIfShown(); });
    connect(&pipeline_, &FilterPipeline::smartListsAnswered, this, [this] { refilterIfShown(); });

    connect(&tags_, &ItemTags::willChange, this, &ClipboardViewModel::objectWillChange);
    // Tag changes and item edits go through applyFilters(), which discards cached lists and asks
    // for a run even while the lists are hidden, unlike the handlers above.
    connect(&tags_, &ItemTags::changed, this, &ClipboardViewModel::applyFilters);
    connect(&actions_, &ItemActions::itemsEdited, this, &ClipboardViewModel::applyFilters);
    connect(&actions_, &ItemActions::notificationUndelivered, this, &ClipboardViewModel::notificationUndelivered);
}

ClipboardViewModel::~ClipboardViewModel() = default;

// Clears the selection and announces it but does not refilter; the handlers in the constructor do
// that after sending their own signal.
void ClipboardViewModel::dropSelectionIf(bool gone)
{
    if (!gone)
        return;
    Q_EMIT objectWillChange();
    // Only one of the two is ever selected.
    surface_.select(nullptr, nullptr);
    Q_EMIT surfaceChanged();
}

// Only marks the lists as stale: the caller must refilter, as setFilter() does, or the next
// search() does it even for an unchanged query. The signals go out even when the filter stays the
// same.
void ClipboardViewModel::setActiveFilter(OverlayFilter filter)
{
    if (filter != activeFilter_)
        filtersStale_ = true;
    Q_EMIT objectWillChange();
    activeFilter_ = filter;
    Q_EMIT activeFilterChanged();
}

void ClipboardViewModel::setShowSnippets(bool shown)
{
    Q_EMIT objectWillChange();
    showSnippets_ = shown;
    Q_EMIT showSnippetsChanged();
}

void ClipboardViewModel::setEditingItem(ItemPtr item)
{
    Q_EMIT objectWillChange();
    editingItem_ = std::move(item);
    Q_EMIT editingItemChanged();
}

void ClipboardViewModel::loadItems()
{
    d_.clipboardManager->loadItems();
    // Asked for directly, so the lists are rebuilt even while hidden, when a change signal alone
    // would only mark them stale.
    refilter();
}

void ClipboardViewModel::search(const QString& query)
{
    // Every other input refilters when it changes: the same query lists the same rows.
    const bool changed = query != searchQuery_ || filtersStale_;
    searchQuery_ = query;
    if (changed)
        refilter();
    // Recorded for each call with a non-empty query, even when the same query did not run the
    // filters.
    if (!query.isEmpty())
        d_.recordSearch();
}

void ClipboardViewModel::setFilter(OverlayFilter filter)
{
    setActiveFilter(filter);
    refilter();
}

// Leaves refiltering to the caller, which can first change the active filter and then need only
// one run. Null for both arguments selects the plain history.
void ClipboardViewModel::assignSelection(const CollectionPtr& collection, const SmartListPtr& list)
{
    Q_EMIT objectWillChange();
    Q_EMIT objectWillChange();
    surface_.select(collection, list);
    mirror_.invalidate();
    Q_EMIT surfaceChanged();
}

// The filter is reset before the single refilter(), so no run started here sees the new collection
// with the old filter. Unlike restoreSurface(), this also remembers the choice in surface_.
void ClipboardViewModel::setReservoir(const CollectionPtr& collection)
{
    assignSelection(collection, nullptr);
    setActiveFilter(OverlayFilter::all);
    surface_.rememberGroup(collection);
    refilter();
}

// Follows the steps of setReservoir() for a smart list; restoreSmartList() keeps the active filter
// and remembers nothing.
void ClipboardViewModel::setSmartList(const SmartListPtr& list)
{
    assignSelection(nullptr, list);
    setActiveFilter(OverlayFilter::all);
    surface_.rememberSmartList(list);
    refilter();
}

void ClipboardViewModel::captureFrontmostContext(const std::optional<QString>& name, const std::optional<QIcon>& icon)
{
    surface_.setFrontmostApp(name, icon);
    // Without a selected smart list the new app is just stored, and the lists stay as they are.
    if (surface_.smartList())
        refilter();
}

void ClipboardViewModel::resetSurfaceToHistory()
{
    // The history is already selected, so there is nothing to announce and no run to make.
    if (!surface_.collection() && !surface_.smartList())
        return;
    assignSelection(nullptr, nullptr);
    refilter();
}

// Puts a selection back without touching the active filter or the remembered group.
void ClipboardViewModel::restoreSurface(const CollectionPtr& collection)
{
    assignSelection(collection, nullptr);
    refilter();
}

void ClipboardViewModel::restoreSmartList(const SmartListPtr& list)
{
    assignSelection(nullptr, list);
    refilter();
}

void ClipboardViewModel::setSortMode(SortMode mode)
{
    // A repeated mode is dropped without signals, unlike a repeated filter in setActiveFilter().
    if (mode == sortMode_)
        return;
    Q_EMIT objectWillChange();
    sortMode_ = mode;
    Q_EMIT sortModeChanged();
    refilter();
}

void ClipboardViewModel::applyFilters()
{
    // Callers outside may have changed items in place (an edit sheet): cached lists start over,
    // and the lists are published again even when their rows stay the same.
    mirror_.invalidate();
    pipeline_.lists().forgetListing();
    refilter();
}

// Holds filter runs back for as long as it lives, and may be nested. The view model must outlive
// it, because the destructor uses it again.
ClipboardViewModel::UpdateBatch::UpdateBatch(ClipboardViewModel& viewModel)
    : viewModel_(viewModel)
{
    ++viewModel_.batchDepth_;
}

ClipboardViewModel::UpdateBatch::~UpdateBatch()
{
    // Only the outermost batch passes the first test, so an inner one leaves the request pending.
    // The flag is cleared before the run: three refilter() calls in a batch give one run, and a
    // batch without any gives none.
    if (--viewModel_.batchDepth_ == 0 && std::exchange(viewModel_.filtersPending_, false))
        viewModel_.runFilters();
}

// Runs the filters at once, or leaves a request for the open batch; the request is a flag, so
// repeated ones merge.
void ClipboardViewModel::refilter()
{
    if (batchDepth_ > 0)
        filtersPending_ = true;
    else
        runFilters();
}

// While the lists are hidden, any number of changes collapse into one flag, which setListsShown()
// or the next search() acts on.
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
            // Both flags are read again because the lists may have been hidden or refiltered since
            // this call was queued. The view model is the context object, so the call is dropped
            // if it is destroyed first.
            if (listsShown_ && filtersStale_)
                refilter();
        },
        Qt::QueuedConnection);
}

void ClipboardViewModel::runFilters()
{
    // Cleared before the run, so that a change arriving during it can mark the lists stale again.
    filtersStale_ = false;
    pipeline_.run(searchQuery_, activeFilter_, sortMode_, surface_);
}
