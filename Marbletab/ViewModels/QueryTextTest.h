#pragma once

#include "Marbletab/Models/ContentType.h"
#include "Marbletab/Utilities/DatePhraseDetector.h"
#include "Marbletab/Utilities/TextSketch.h"
#include "Marbletab/ViewModels/HistoryFacts.h"
#include "Marbletab/ViewModels/LongTextMatches.h"
#include "Marbletab/ViewModels/SearchQuery.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <optional>
#include <span>
#include <utility>
#include <vector>

// The free-text test of a query over the rows of HistoryFacts, prepared once per pass. The same
// answer as SearchQuery::itemMatches(): the type label, the source application and tags first
// (from tables of the distinct names), then content and notes, decided from the item's sketch
// where it can be, then the date range. Rows the sketch leaves open are decided together by
// resolve(): a saved item by the index's answer, any other by the rule on its texts.
class QueryTextTest {
public:
    using Entry = HistoryFacts::Entry;
    using Rows = std::vector<quint32>;
    enum class Verdict : quint8 { no, yes, open };

    // `everyItemSaved`: no item tested has unsaved changes, so none needs asking (a pointer chase
    // per item). `verdicts`, when given, holds what the last search ruled out and gets what this
    // one rules out. `longTexts`, when given, answers for the long texts, which are then never
    // read here; without it they are read like any other.
    QueryTextTest(const QString& text, const DatePhraseDetector& detector, const SearchCandidates& candidates,
                  bool everyItemSaved, const HistoryFacts& facts, HistoryFacts::TextVerdicts* verdicts,
                  LongTextMatches* longTexts);

    Verdict operator()(quint32 row) const;
    // Whether the content or notes of each open entry hold the text: one answer of the index for
    // the saved ones it is asked about, the rule for the others.
    std::vector<bool> resolve(std::span<const Entry> entries, const Rows& open) const;

private:
    // The longest content read on a keystroke: a longer one is searched off the main thread.
    // Reading one costs up to about a millisecond.
    static constexpr qsizetype longTextBound = 64 * 1024;

    bool holds(const QString& text) const;
    bool isLong(const Entry& entry) const { return entry.item->contentLength() > longTextBound; }
    // An item whose content is searched off the main thread: its notes here, its content by the
    // answer found there, nullopt while that is still to come. A content only in memory (not
    // saved yet, or not let go since) is searched there too.
    std::optional<bool> longTextHolds(const Entry& entry) const;
    bool ruleHolds(const Entry& entry) const;
    // The rule on the bytes of the item's loaded row, for an ASCII needle; nullopt when a text is
    // not there to be read (the row was written since), or is not decided there.
    std::optional<bool> ruleInPlace(const ClipboardItem& item, bool hasNotes) const;
    bool inRange(const Entry& entry) const
    {
        return range_ && range_->first <= entry.timestamp && entry.timestamp < range_->second;
    }
    // Notes and content from the sketch: a text without one of the needle's units or pairs does
    // not hold it; a letter or digit is held when its bit is set (a long content's head is a
    // part of it).
    Verdict otherTexts(quint32 row, const Entry& entry) const;

    const QString& text_;
    const HistoryFacts& facts_;
    const SearchCandidates& candidates_;
    bool everyItemSaved_;
    std::array<bool, allContentTypes.size()> labelHolds_{};
    std::vector<bool> appHolds_;
    std::vector<bool> tagHolds_;
    std::optional<std::pair<qint64, qint64>> range_;
    // The needle in lower case when it is ASCII, for ruleInPlace().
    QByteArray asciiNeedle_;
    bool sketchUsable_ = false;
    bool sketchDecides_ = false;
    TextSketch sketch_;
    std::vector<bool> ruledOutBefore_;
    std::vector<bool>* ruledOut_ = nullptr;
    LongTextMatches* longTexts_;
};
