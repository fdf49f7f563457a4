/*
 * Turns a query and the current surface into published rows. A run reads the mirrored history's
 * facts and parses the query: an empty one lists the surface as a single section, while another is
 * matched into sections. Either way the list is published first and the smart-list pass ended
 * after it, so late answers arrive as signals and need another run to show. The one-off search
 * works on facts of its own and leaves the state kept between runs alone.
 */
#include "Marbletab/ViewModels/FilterPipeline.h"

#include "Marbletab/Persistence/StorageManager.h"
#include "Marbletab/ViewModels/RowFilter.h"
#include "Marbletab/ViewModels/SurfaceSelection.h"

#include <span>
#include <utility>

// The matches get the facts through a function, asking the mirror anew at each use. The mirror is
// held by reference and must outlive the pipeline.
FilterPipeline::FilterPipeline(HistoryMirror& history, Dependencies dependencies, QObject* parent)
    : QObject(parent), history_(history), d_(std::move(dependencies)),
      smartListMatches_([this]() -> HistoryFacts& { return history_.facts(); })
{
}

std::vector<SearchSection> FilterPipeline::crossRoomSections(
    const HistoryMirror::ItemList& items, const HistoryMirror::CollectionList& collections,
    const HistoryMirror::SmartListList& smartLists, const ParsedQuery& parsed, OverlayFilter activeFilter,
    const std::optional<QString>& frontmostApp, SortMode sortMode, const std::optional<QUuid>& activeCollectionID,
    const std::optional<QUuid>& activeSmartListID, const QDateTime& now, const DatePhraseDetector& dateDetector,
    const SearchCandidates& candidates)
{
    // Local facts mean that each item is read afresh here, at a cost that grows with the history.
    // The null arguments below leave out the verdicts and matches a run would keep.
    HistoryFacts facts;
    facts.sync(items);
    const std::vector<RowSection> sections =
        RowFilter::sections(facts, false,
                            {collections, smartLists, parsed, activeFilter, frontmostApp, sortMode, activeCollectionID,
                             activeSmartListID, now, dateDetector, candidates, false, nullptr, nullptr});
    return ListPublisher::sectionsOver(ListPublisher::listItems(items, facts.entries(), sections, nullptr), sections);
}

void FilterPipeline::run(const QString& query, OverlayFilter activeFilter, SortMode sortMode,
                         const SurfaceSelection& surface)
{
    HistoryFacts& facts = history_.facts();
    const auto& items = history_.items();
    // In demo mode items that were never stored are listed too. Whether an item is still stored
    // is asked of each listed item only while some item may not be.
    const bool checkLiveness =
        !d_.isDemoActive() && !facts.everyItemLive(d_.storageManager->context().removals());

    const ParsedQuery parsed = SearchQuery::parse(query);
    // Taken once, so that the rows and the end of the smart-list pass agree on the time.
    const QDateTime now = d_.now();
    // Comes before the branch, so an emptied query also reaches the long-text matches.
    longTextMatches_.beginPass(parsed.text);

    if (parsed.isEmpty()) {
        RowFilter::Rows rows = RowFilter::surface(facts, checkLiveness,
                                                  {activeFilter, sortMode, surface.collection().get(),
                                                   surface.smartList().get(), surface.frontmostApp(), now,
                                                   *d_.dateDetector, &smartListMatches_});
        std::vector<RowSection> list;
        // The surface has no headings to fill, so its rows form one section with the other fields
        // empty.
        list.push_back({{}, {}, {}, std::move(rows)});
        lists_.publish({facts.revision(), false, std::move(list)}, items, facts.entries());
        endSmartListPass(now);
        return;
    }

    // Only stored items are listed: with no change pending in the store, every one is saved.
    const bool everyItemSaved = !d_.isDemoActive() && !d_.storageManager->context().hasChanges();
    // The search takes ids, not the objects, and nullopt when the surface shows no collection.
    const std::optional<QUuid> collectionID =
        surface.collection() ? std::optional<QUuid>(surface.collection()->id()) : std::nullopt;
    const std::optional<QUuid> smartListID =
        surface.smartList() ? std::optional<QUuid>(surface.smartList()->id()) : std::nullopt;
    std::vector<RowSection> sections =
        RowFilter::sections(facts, checkLiveness,
                            {history_.collections(), history_.smartLists(), parsed, activeFilter,
                             surface.frontmostApp(), sortMode, collectionID, smartListID, now, *d_.dateDetector,
                             d_.searchCandidates, everyItemSaved, &textVerdicts_, &longTextMatches_,
                             &smartListMatches_});
    lists_.publish({facts.revision(), true, std::move(sections)}, items, facts.entries());
    // The long texts and the lists' items left out answer later; the list follows then.
    longTextMatches_.endPass(d_.searchLongTexts, [this] { Q_EMIT longTextsAnswered(); });
    endSmartListPass(now);
}

// Both ways out of run() must pass here, since it hands over the callback that announces late
// members.
void FilterPipeline::endSmartListPass(const QDateTime& now)
{
    smartListMatches_.endPass(now, d_.dateDetector->calendar(), [this] { Q_EMIT smartListsAnswered(); });
}
