#include "Marbletab/ViewModels/ClipboardViewModel.h"

// Placeholder bodies: the public interface is fixed; the behaviour follows.


ClipboardViewModel::Dependencies ClipboardViewModel::Dependencies::live()
{
    return {};
}

ClipboardViewModel::ClipboardViewModel(Dependencies dependencies, QObject* parent)
    : QObject(parent), d_(std::move(dependencies))
{
}

ClipboardViewModel::~ClipboardViewModel() = default;

void ClipboardViewModel::setActiveFilter(OverlayFilter filter) { activeFilter_ = filter; }
void ClipboardViewModel::setShowSnippets(bool shown) { showSnippets_ = shown; }
void ClipboardViewModel::setEditingItem(ItemPtr item) { editingItem_ = std::move(item); }
ClipboardViewModel::CollectionPtr ClipboardViewModel::savedGroup() const { return {}; }
ClipboardViewModel::CollectionList ClipboardViewModel::namedGroups() const { return {}; }
ClipboardViewModel::SmartListPtr ClipboardViewModel::currentAppList() const { return {}; }
const ClipboardViewModel::ItemList& ClipboardViewModel::surfaceItems() const { return surfaceItems_; }
QString ClipboardViewModel::surfaceName() const { return QStringLiteral("History"); }
ClipboardViewModel::CollectionPtr ClipboardViewModel::lastUsedReservoir() const { return {}; }
ClipboardViewModel::SmartListPtr ClipboardViewModel::lastOpenedSmartList() const { return {}; }
ClipboardViewModel::PersistedSurface ClipboardViewModel::persistedSurface() const { return {}; }
void ClipboardViewModel::loadItems() {}
void ClipboardViewModel::search(const QString& query) { searchQuery_ = query; }
void ClipboardViewModel::setFilter(OverlayFilter filter) { activeFilter_ = filter; }
void ClipboardViewModel::setReservoir(const CollectionPtr&) {}
void ClipboardViewModel::setSmartList(const SmartListPtr&) {}
void ClipboardViewModel::captureFrontmostContext(const std::optional<QString>&, const std::optional<QIcon>&) {}
void ClipboardViewModel::resetSurfaceToHistory() {}
void ClipboardViewModel::restoreSurface(const CollectionPtr&) {}
void ClipboardViewModel::restoreSmartList(const SmartListPtr&) {}
void ClipboardViewModel::setSortMode(SortMode mode) { sortMode_ = mode; }
void ClipboardViewModel::applyFilters() {}
const QStringList& ClipboardViewModel::allTags() const { return allTags_; }
const QStringList& ClipboardViewModel::tagsByFrequency() const { return tagsByFrequency_; }
void ClipboardViewModel::addTag(const ItemPtr&, const QString&) {}
void ClipboardViewModel::removeTag(const ItemPtr&, const QString&) {}
std::optional<QString> ClipboardViewModel::normalizeTag(const QString&) { return {}; }
QString ClipboardViewModel::toggleTagToken(const QString&, const QString& query) { return query; }
std::optional<ClipboardViewModel::CompleterContext> ClipboardViewModel::completerContext(const QString&) { return {}; }
QString ClipboardViewModel::applyCompletion(const QString& query, const QString&) { return query; }
QStringList ClipboardViewModel::rankedTagCompletions(const QStringList&, const QString&, const QStringList&, int) { return {}; }
void ClipboardViewModel::deleteItems(const ItemList&) {}
std::optional<QString> ClipboardViewModel::clearHistory(const QSet<QUuid>&) { return {}; }
bool ClipboardViewModel::isSaved(const ClipboardItem&) const { return false; }
int ClipboardViewModel::setSaved(const ItemList&, bool) { return 0; }
void ClipboardViewModel::addToGroup(const ItemList&, const QUuid&) {}
void ClipboardViewModel::exportHistory(ExportFormat, bool, bool) {}
void ClipboardViewModel::showNotification(const QString&) {}
PastePreparation ClipboardViewModel::commitBatch(const ItemList&, const ItemPtr&, bool, BatchPasteOrder) { return {}; }
bool ClipboardViewModel::writeFormatted(const ItemPtr&, const FormatPreset&) { return false; }
bool ClipboardViewModel::writePlainText(const ItemPtr&) { return false; }
void ClipboardViewModel::copyTextWithFeedback(const QString&, const QString&) {}
bool ClipboardViewModel::isTextLike(const ClipboardItem&) { return true; }
QString ClipboardViewModel::refusalMessage(const ClipboardItem&, const QSet<QString>&) { return {}; }
QString ClipboardViewModel::unwritableItemDetail(const ClipboardItem&, const QSet<QString>&) { return {}; }
std::optional<QString> ClipboardViewModel::pasteOutcomeMessage(const AutoPasteService::Outcome&, const PastePreparation&) { return {}; }
void ClipboardViewModel::reportPasteOutcome(const AutoPasteService::Outcome&, const PastePreparation&, bool, const Presenter&) {}
ClipboardViewModel::ItemList ClipboardViewModel::sortedForHistory(const ItemList& items, SortMode) { return items; }
ClipboardViewModel::ItemList ClipboardViewModel::sortedForReservoir(const ItemList& items, const QDateTime&) { return items; }
ClipboardViewModel::ParsedQuery ClipboardViewModel::parseQuery(const QString&) { return {}; }
bool ClipboardViewModel::itemMatchesQuery(const ClipboardItem&, const QString&, const std::optional<DateRange>&) { return false; }
bool ClipboardViewModel::itemMatchesAllTags(const QStringList&, const QStringList&) { return false; }
std::optional<ClipboardViewModel::DateRange> ClipboardViewModel::searchDateRange(const QString&, const DatePhraseDetector&) { return {}; }
std::vector<SearchSection> ClipboardViewModel::crossRoomSections(const ItemList&, const CollectionList&, const SmartListList&,
                                                                 const ParsedQuery&, OverlayFilter, const std::optional<QString>&,
                                                                 SortMode, const std::optional<QUuid>&, const std::optional<QUuid>&,
                                                                 const QDateTime&, const DatePhraseDetector&, const SearchCandidates&)
{
    return {};
}
