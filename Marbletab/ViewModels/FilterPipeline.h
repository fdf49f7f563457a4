#pragma once

#include "Marbletab/Utilities/DatePhraseDetector.h"
#include "Marbletab/ViewModels/HistoryFacts.h"
#include "Marbletab/ViewModels/HistoryMirror.h"
#include "Marbletab/ViewModels/ListPublisher.h"
#include "Marbletab/ViewModels/LongTextMatches.h"
#include "Marbletab/ViewModels/OverlayFilter.h"
#include "Marbletab/ViewModels/SearchQuery.h"
#include "Marbletab/ViewModels/SearchSection.h"
#include "Marbletab/ViewModels/SmartListMatches.h"
#include "Marbletab/ViewModels/SortMode.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class StorageManager;
class SurfaceSelection;

// The filters over the mirrored history: a run lists the current surface's rows, or an everywhere
// search's sections while a query is in force, and publishes them (lists()). It runs on every
// keystroke over the whole history: it keeps what the last search's text ruled out for the next
// keystroke, and searches long texts, and tests the items of smart lists with a pattern, off the
// main thread, telling when their answers came.
class FilterPipeline : public QObject {
    Q_OBJECT

public:
    struct Dependencies {
        StorageManager* storageManager = nullptr;
        std::function<QDateTime()> now;
        std::shared_ptr<const DatePhraseDetector> dateDetector;
        SearchCandidates searchCandidates;
        LongTextMatches::Search searchLongTexts;
        // Demo mode lists items that were never stored.
        std::function<bool()> isDemoActive;
    };

    FilterPipeline(HistoryMirror& history, Dependencies dependencies, QObject* parent = nullptr);

    void run(const QString& query, OverlayFilter activeFilter, SortMode sortMode, const SurfaceSelection& surface);
    const ListPublisher& lists() const { return lists_; }
    ListPublisher& lists() { return lists_; }

    // The complete answer at once: every text the index leaves open, however long, is read on
    // the calling thread, so this is not for a keystroke.
    static std::vector<SearchSection> crossRoomSections(
        const HistoryMirror::ItemList& items, const HistoryMirror::CollectionList& collections,
        const HistoryMirror::SmartListList& smartLists, const ParsedQuery& parsed, OverlayFilter activeFilter,
        const std::optional<QString>& frontmostApp, SortMode sortMode, const std::optional<QUuid>& activeCollectionID,
        const std::optional<QUuid>& activeSmartListID, const QDateTime& now, const DatePhraseDetector& dateDetector,
        const SearchCandidates& candidates);

Q_SIGNALS:
    // Answers for long texts came after a run: a new run lists them.
    void longTextsAnswered();
    // Smart-list members decided off the main thread came after a run: a new run lists them.
    void smartListsAnswered();

private:
    void endSmartListPass(const QDateTime& now);

    HistoryMirror& history_;
    Dependencies d_;
    // What the last search's text ruled out, for the next keystroke.
    HistoryFacts::TextVerdicts textVerdicts_;
    // The search's answers for long texts, found off the main thread.
    LongTextMatches longTextMatches_;
    // The members of smart lists with a pattern, decided off the main thread.
    SmartListMatches smartListMatches_;
    ListPublisher lists_;
};
