#pragma once

#include "Marbletab/Models/ClipboardCollection.h"
#include "Marbletab/Models/SmartList.h"
#include "Marbletab/Utilities/DatePhraseDetector.h"
#include "Marbletab/ViewModels/HistoryFacts.h"
#include "Marbletab/ViewModels/LongTextMatches.h"
#include "Marbletab/ViewModels/OverlayFilter.h"
#include "Marbletab/ViewModels/SearchQuery.h"
#include "Marbletab/ViewModels/SmartListMatches.h"
#include "Marbletab/ViewModels/SortMode.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <memory>
#include <optional>
#include <vector>

// The rows of one section of what the filters list, as positions in the mirrored list; a list
// without sections is one section without an id.
struct RowSection {
    QString id;
    QString title;
    QString icon;
    std::vector<quint32> rows;
    friend bool operator==(const RowSection&, const RowSection&) = default;
};

// Which rows of the history a list shows, in its order: the current surface's without a query,
// an everywhere search's sections with one. Works on positions in the mirrored list and reads
// what it needs of each item from HistoryFacts, one packed entry per item; an item's texts are
// read only for the text test, its content last. With `onlyStored`, items no longer stored are
// left out.
struct RowFilter {
    using Rows = std::vector<quint32>;

    struct SurfaceInputs {
        OverlayFilter activeFilter;
        SortMode sortMode;
        // At most one of the two; neither: the History.
        const ClipboardCollection* collection;
        const SmartList* smartList;
        const std::optional<QString>& frontmostApp;
        const QDateTime& now;
        const DatePhraseDetector& dateDetector;
        // Decides the items of lists with a pattern off the main thread; none: they are tested here.
        SmartListMatches* listMatches = nullptr;
    };
    // The current surface's rows that pass the type filter.
    static Rows surface(HistoryFacts& facts, bool onlyStored, const SurfaceInputs& in);

    struct SectionInputs {
        const std::vector<std::shared_ptr<ClipboardCollection>>& collections;
        const std::vector<std::shared_ptr<SmartList>>& smartLists;
        const ParsedQuery& parsed;
        OverlayFilter activeFilter;
        const std::optional<QString>& frontmostApp;
        SortMode sortMode;
        const std::optional<QUuid>& activeCollectionID;
        const std::optional<QUuid>& activeSmartListID;
        const QDateTime& now;
        const DatePhraseDetector& dateDetector;
        const SearchCandidates& candidates;
        bool everyItemSaved;
        // What the last search's text ruled out, for the next keystroke.
        HistoryFacts::TextVerdicts* verdicts = nullptr;
        // Answers for long texts, searched off the main thread; none: they are read here.
        LongTextMatches* longTexts = nullptr;
        // Decides the items of lists with a pattern off the main thread; none: they are tested here.
        SmartListMatches* listMatches = nullptr;
    };
    // The sections of the items that match a query, the current surface's section first.
    static std::vector<RowSection> sections(HistoryFacts& facts, bool onlyStored, const SectionInputs& in);
};
