// State, the four mirrors of service state, and the dependencies of the view model.
#include "Marbletab/ViewModels/ClipboardViewModel.h"

#include "Marbletab/Models/TextSeparator.h"
#include "Marbletab/Persistence/ExportImportManager.h"
#include "Marbletab/Persistence/HistorySearchIndex.h"
#include "Marbletab/Persistence/SnippetManager.h"
#include "Marbletab/Persistence/StorageManager.h"
#include "Marbletab/Services/ClipboardManager.h"
#include "Marbletab/Services/DemoMode/DemoModeController.h"
#include "Marbletab/Services/PasteFeedbackPresenter.h"
#include "Marbletab/Services/Statistics/AnalyticsManager.h"
#include "Marbletab/Services/TempFileWriter.h"
#include "Platform/FileViewer.h"
#include "Platform/UserDefaults.h"
#include "Platform/UserNotifications.h"

#include <algorithm>
#include <utility>

ClipboardViewModel::Dependencies ClipboardViewModel::Dependencies::live()
{
    Dependencies d;
    d.clipboardManager = &ClipboardManager::shared();
    d.snippetManager = &SnippetManager::shared();
    d.storageManager = &StorageManager::shared();
    d.settings = &platform::UserDefaults::standard();
    d.now = [] { return QDateTime::currentDateTimeUtc(); };
    d.dateDetector = std::make_shared<DatePhraseDetector>(d.now);
    d.searchCandidates = HistorySearchIndex::shared().provider();
    d.searchLongTexts = HistorySearchIndex::shared().longTextSearch();
    d.isDemoActive = [] { return DemoModeController::shared().isActive(); };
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
    d.temporaryFileURL = [](const ClipboardItem& item) { return TempFileWriter::url(item); };
    d.textSeparator = [] { return TextSeparators::current(); };
    return d;
}

ClipboardViewModel::ClipboardViewModel(Dependencies dependencies, QObject* parent)
    : QObject(parent), d_(std::move(dependencies))
{
    if (!d_.now)
        d_.now = [] { return QDateTime::currentDateTimeUtc(); };
    if (!d_.dateDetector)
        d_.dateDetector = std::make_shared<DatePhraseDetector>(d_.now);
    if (!d_.isDemoActive)
        d_.isDemoActive = [] { return false; };
    if (!d_.recordSearch)
        d_.recordSearch = [] {};
    if (!d_.undoShortcut)
        d_.undoShortcut = []() -> std::optional<chordwell::CustomKeyboardShortcut> { return std::nullopt; };

    // The view model is the context object of every connection: once it is gone, nothing arrives.
    connect(d_.clipboardManager, &ClipboardManager::itemsChanged, this, [this] { scheduleDelivery(itemsDelivery); });
    connect(d_.clipboardManager, &ClipboardManager::privacyModeChanged, this,
            [this] { scheduleDelivery(privacyDelivery); });
    connect(d_.snippetManager, &SnippetManager::collectionsChanged, this,
            [this] { scheduleDelivery(collectionsDelivery); });
    connect(d_.snippetManager, &SnippetManager::smartListsChanged, this,
            [this] { scheduleDelivery(smartListsDelivery); });
    // A group's members or name, or a list's conditions, changed in place.
    connect(d_.snippetManager, &SnippetManager::changed, this, [this] {
        scheduleDelivery(collectionsDelivery);
        scheduleDelivery(smartListsDelivery);
    });

    // An item changed in place (a use, a tag, a save) is read again for the pipeline, and the
    // derived lists are made afresh.
    connect(&d_.storageManager->context(), &platform::ModelContext::modelChanged, this,
            [this](platform::PersistentModel* model, int fieldIndex) {
                if (&model->entityType() != &ClipboardItem::entity())
                    return;
                facts_.refresh(static_cast<const ClipboardItem&>(*model), fieldIndex);
                invalidateCaches();
            });

    // Each source first hands over its current value, on the next turns, in this order.
    scheduleDelivery(itemsDelivery);
    scheduleDelivery(privacyDelivery);
    scheduleDelivery(collectionsDelivery);
    scheduleDelivery(smartListsDelivery);
}

ClipboardViewModel::~ClipboardViewModel() = default;

// A burst of changes within one turn becomes one delivery of the latest value.
void ClipboardViewModel::scheduleDelivery(Delivery delivery)
{
    if (pendingDeliveries_ & delivery)
        return;
    pendingDeliveries_ |= delivery;
    QMetaObject::invokeMethod(
        this,
        [this, delivery] {
            pendingDeliveries_ &= static_cast<quint8>(~delivery);
            deliver(delivery);
        },
        Qt::QueuedConnection);
}

void ClipboardViewModel::deliver(Delivery delivery)
{
    switch (delivery) {
    case itemsDelivery: deliverItems(); break;
    case privacyDelivery: deliverPrivacyMode(); break;
    case collectionsDelivery: deliverCollections(); break;
    case smartListsDelivery: deliverSmartLists(); break;
    }
}

void ClipboardViewModel::deliverItems()
{
    // The list is taken in when it is next read (catchUpItems()): while the lists are not shown
    // that is seldom before the next showing, and taking in a capture compares and moves the
    // whole list, a cost at every copy that would grow with the history.
    Q_EMIT objectWillChange();
    itemsBehind_ = true;
    // A slice of the history loaded at launch lands at the list's end: its facts are made now, a
    // slice at a time, so that the first showing does not make the whole history's at once. (A
    // capture changes the list's front.)
    const auto& source = d_.clipboardManager->items();
    if (source.size() > items_.size() && (items_.empty() || source.front() == items_.front()))
        catchUpItems();
    invalidateCaches();
    Q_EMIT itemsChanged();
    refilterIfShown();
}

void ClipboardViewModel::catchUpItems() const
{
    if (!std::exchange(itemsBehind_, false))
        return;
    const auto& source = d_.clipboardManager->items();
    // A capture puts items in front of an unchanged list: only those are new here.
    const size_t count = source.size();
    const size_t added = count >= items_.size() ? count - items_.size() : 0;
    const bool prepended = count >= items_.size()
                           && std::equal(items_.begin(), items_.end(), source.begin() + qsizetype(added),
                                         [](const ItemPtr& mine, const ItemPtr& theirs) { return mine == theirs; });
    // Spare room for a tenth of the history more: a capture then moves the list within memory it
    // already touched, where a list grown to fresh memory would fault in every page of it (about
    // 20 ms for 100 000 items on a virtual machine).
    const size_t withRoom = count + std::max<size_t>(count / 10, 64);
    const bool appended = !prepended && count > items_.size()
                          && std::equal(items_.begin(), items_.end(), source.begin(),
                                        [](const ItemPtr& mine, const ItemPtr& theirs) { return mine == theirs; });
    if (appended) {
        if (items_.capacity() < count)
            items_.reserve(withRoom);
        items_.insert(items_.end(), source.begin() + qsizetype(items_.size()), source.end());
        facts_.syncAppended(items_);
    } else if (prepended) {
        if (items_.capacity() < count)
            items_.reserve(withRoom);
        items_.insert(items_.begin(), source.begin(), source.begin() + qsizetype(added));
        facts_.sync(items_, added);
    } else {
        if (items_.capacity() < count) {
            items_.clear();
            items_.reserve(withRoom);
        }
        items_.assign(source.begin(), source.end());
        facts_.sync(items_);
    }
}

void ClipboardViewModel::deliverPrivacyMode()
{
    Q_EMIT objectWillChange();
    isPrivacyMode_ = d_.clipboardManager->isPrivacyMode();
    Q_EMIT privacyModeChanged(isPrivacyMode_);
}

void ClipboardViewModel::deliverCollections()
{
    Q_EMIT objectWillChange();
    collections_ = d_.snippetManager->collections();
    // The selected object stays selected while a group with its id exists.
    if (selectedCollection_) {
        const QUuid selected = selectedCollection_->id();
        const bool exists = std::any_of(collections_.begin(), collections_.end(),
                                        [&](const CollectionPtr& group) { return group->id() == selected; });
        if (!exists) {
            Q_EMIT objectWillChange();
            selectedCollection_.reset();
            Q_EMIT surfaceChanged();
        }
    }
    invalidateCaches();
    Q_EMIT collectionsChanged();
    refilterIfShown();
}

void ClipboardViewModel::deliverSmartLists()
{
    Q_EMIT objectWillChange();
    smartLists_ = d_.snippetManager->smartLists();
    facts_.retainLists(smartLists_);
    if (selectedSmartList_) {
        const QUuid selected = selectedSmartList_->id();
        const bool exists = std::any_of(smartLists_.begin(), smartLists_.end(),
                                        [&](const SmartListPtr& list) { return list->id() == selected; });
        if (!exists) {
            Q_EMIT objectWillChange();
            selectedSmartList_.reset();
            Q_EMIT surfaceChanged();
        }
    }
    invalidateCaches();
    Q_EMIT smartListsChanged();
    refilterIfShown();
}

void ClipboardViewModel::invalidateCaches()
{
    ++revision_;
}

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
    refilter();
}
