#include "Marbletab/ViewModels/QueryTextTest.h"

#include "Platform/CaseFolding.h"

#include <algorithm>
#include <utility>

QueryTextTest::QueryTextTest(const QString& text, const DatePhraseDetector& detector,
                             const SearchCandidates& candidates, bool everyItemSaved, const HistoryFacts& facts,
                             HistoryFacts::TextVerdicts* verdicts, LongTextMatches* longTexts)
    : text_(text), facts_(facts), candidates_(candidates), everyItemSaved_(everyItemSaved), longTexts_(longTexts)
{
    for (const ContentType type : allContentTypes)
        labelHolds_[size_t(type)] = platform::containsIgnoringCase(label(type), text);
    for (const QString& app : facts.apps())
        appHolds_.push_back(platform::containsIgnoringCase(app, text));
    for (const QString& tag : facts.tags())
        tagHolds_.push_back(platform::containsIgnoringCase(tag, text));
    if (const auto range = SearchQuery::dateRange(text, detector))
        range_ = std::make_pair(range->start.toMSecsSinceEpoch(), range->end.toMSecsSinceEpoch());
    if (QtPrivate::isAscii(text))
        asciiNeedle_ = text.toLatin1().toLower();
    sketchUsable_ = TextSketch::isUsable(text);
    if (sketchUsable_) {
        sketch_ = TextSketch::of(text);
        sketchDecides_ = TextSketch::decidesAlone(text);
    }
    if (verdicts) {
        // A text holding this one holds the last one: what did not hold that cannot hold this.
        if (verdicts->revision == facts.revision() && !verdicts->text.isEmpty() && sketchUsable_
            && TextSketch::isUsable(verdicts->text) && platform::containsIgnoringCase(text, verdicts->text))
            ruledOutBefore_ = std::move(verdicts->ruledOut);
        verdicts->text = text;
        verdicts->revision = facts.revision();
        verdicts->ruledOut.assign(facts.entries().size(), false);
        ruledOut_ = &verdicts->ruledOut;
    }
}

bool QueryTextTest::holds(const QString& text) const
{
    return platform::containsIgnoringCase(text, text_);
}

QueryTextTest::Verdict QueryTextTest::operator()(quint32 row) const
{
    const Entry& entry = facts_.entries()[row];
    if (labelHolds_[size_t(entry.type)] || (entry.app >= 0 && appHolds_[size_t(entry.app)]))
        return Verdict::yes;
    for (const qint32 tag : facts_.tagsOf(entry))
        if (tagHolds_[size_t(tag)])
            return Verdict::yes;
    const Verdict other = otherTexts(row, entry);
    if (other == Verdict::no && ruledOut_)
        (*ruledOut_)[row] = true;
    if (other == Verdict::yes || inRange(entry))
        return Verdict::yes;
    return other;
}


std::vector<bool> QueryTextTest::resolve(std::span<const Entry> entries, const Rows& open) const
{
    // The rule decodes a resident text at about a third of a microsecond; the index answers a
    // needle in a few milliseconds, or a few rows one by one, and is the only cheap way to a
    // long text kept in the store. Short ASCII texts are read for an ASCII needle in the bytes
    // of the items' loaded rows, some tens of nanoseconds a row, unless so many other rows
    // stay open that the index's whole list is read anyway: that answers every row.
    constexpr size_t ruleLimit = 4000;
    constexpr size_t probeLimit = 64;
    // What the steps below read of each open entry, read once: at a long history's size reading
    // an entry is a cache miss, and there are tens of thousands of open rows. The item, on the
    // entry's other cache line, is read only where needed.
    struct OpenEntry {
        qint64 row;
        bool shortAsciiTexts;
        bool sketchHasWholeContent;
        bool hasNotes;
    };
    std::vector<OpenEntry> opened;
    opened.reserve(open.size());
    for (const quint32 row : open) {
        const Entry& entry = entries[row];
        opened.push_back({entry.row, entry.shortAsciiTexts, entry.sketchHasWholeContent, entry.hasNotes});
    }
    const auto itemOf = [&](size_t i) -> ClipboardItem& { return *entries[open[i]].item; };
    enum InPlace : quint8 { undecided, absent, held };
    std::vector<quint8> inPlace(open.size(), undecided);
    if (!asciiNeedle_.isEmpty()) {
        size_t residentElsewhere = 0;
        size_t storedElsewhere = 0;
        for (const OpenEntry& entry : opened)
            if (!entry.shortAsciiTexts)
                (entry.sketchHasWholeContent ? residentElsewhere : storedElsewhere) += 1;
        if (residentElsewhere <= ruleLimit && storedElsewhere <= probeLimit) {
            for (size_t i = 0; i < opened.size(); ++i) {
                if (!opened[i].shortAsciiTexts)
                    continue;
                if (const std::optional<bool> holds = ruleInPlace(itemOf(i), opened[i].hasNotes))
                    inPlace[i] = *holds ? held : absent;
            }
        }
    }
    std::vector<quint8> answerable(open.size());
    size_t resident = 0;
    size_t stored = 0;
    bool askForAll = false;
    for (size_t i = 0; i < opened.size(); ++i) {
        const OpenEntry& entry = opened[i];
        if (inPlace[i] != undecided || !candidates_ || entry.row <= 0
            || (!everyItemSaved_ && itemOf(i).hasUnsavedChanges()))
            continue;
        // Once the whole list is asked for, where a text is kept no longer matters.
        if (askForAll) {
            answerable[i] = 1;
            continue;
        }
        answerable[i] = itemOf(i).isContentResident() ? 1 : 2;
        (answerable[i] == 1 ? resident : stored) += 1;
        askForAll = resident > ruleLimit || stored > probeLimit;
    }
    // Only rows probed one by one are named to the index.
    std::vector<qint64> probed;
    bool anyAsked = false;
    for (size_t i = 0; i < opened.size(); ++i) {
        if (askForAll ? answerable[i] != 0 : answerable[i] == 2) {
            anyAsked = true;
            if (!askForAll)
                probed.push_back(opened[i].row);
        } else {
            answerable[i] = 0;
        }
    }
    std::sort(probed.begin(), probed.end());
    std::optional<platform::RowSet> answer;
    // Rows the index leaves to a search of their whole texts.
    std::vector<qint64> unsearched;
    if (anyAsked)
        answer = candidates_(text_, probed, longTexts_ ? &unsearched : nullptr);
    std::sort(unsearched.begin(), unsearched.end());
    // Of the texts the index leaves to be read (a long needle's window holds them), those held in
    // memory are read here up to this many units (about a millisecond), the others off the main
    // thread: a list that follows a second answer later flickers as keys are typed.
    qsizetype readHere = 1024 * 1024;
    std::vector<bool> found(open.size());
    for (size_t i = 0; i < opened.size(); ++i) {
        const qint64 row = opened[i].row;
        std::optional<bool> holds;
        if (inPlace[i] != undecided) {
            holds = inPlace[i] == held;
        } else if (answer && answerable[i] && !std::binary_search(unsearched.begin(), unsearched.end(), row)) {
            holds = answer->contains(row);
        } else {
            const Entry& entry = entries[open[i]];
            const ClipboardItem& item = *entry.item;
            if (answer && answerable[i])
                holds = item.isContentResident() && (readHere -= item.contentLength()) >= 0 ? ruleHolds(entry)
                                                                                          : longTextHolds(entry);
            else
                holds = longTexts_ && isLong(entry) ? longTextHolds(entry) : ruleHolds(entry);
        }
        // A long text not searched yet is left out until its answer comes, and not ruled out.
        found[i] = holds.value_or(false);
        if (holds == false && ruledOut_)
            (*ruledOut_)[open[i]] = true;
    }
    return found;
}

std::optional<bool> QueryTextTest::longTextHolds(const Entry& entry) const
{
    const ClipboardItem& item = *entry.item;
    if (entry.hasNotes && holds(item.notes().value_or(QString())))
        return true;
    const std::optional<bool> answer = longTexts_->answer(entry.id, item.revision());
    if (answer)
        return answer;
    if (item.isContentResident())
        longTexts_->need(entry.id, item.revision(), entry.row, item.content());
    else if (const qint64 row = item.persistentModelID().rowID; row > 0)
        longTexts_->need(entry.id, item.revision(), row);
    else
        return ruleHolds(entry);
    return std::nullopt;
}

bool QueryTextTest::ruleHolds(const Entry& entry) const
{
    const ClipboardItem& item = *entry.item;
    return (entry.hasNotes && holds(item.notes().value_or(QString()))) || holds(item.content());
}

std::optional<bool> QueryTextTest::ruleInPlace(const ClipboardItem& item, bool hasNotes) const
{
    const std::optional<QByteArrayView> content = item.packedText(ClipboardItem::Fields::content.index);
    if (!content)
        return std::nullopt;
    const std::optional<bool> inContent = platform::containsAsciiIgnoringCase(*content, asciiNeedle_);
    if (inContent == true || !hasNotes)
        return inContent;
    const std::optional<QByteArrayView> notes = item.packedText(ClipboardItem::Fields::notes.index);
    if (!notes)
        return std::nullopt;
    const std::optional<bool> inNotes = platform::containsAsciiIgnoringCase(*notes, asciiNeedle_);
    if (inNotes == true)
        return true;
    return inContent.has_value() && inNotes.has_value() ? std::optional(false) : std::nullopt;
}

QueryTextTest::Verdict QueryTextTest::otherTexts(quint32 row, const Entry& entry) const
{
    if (!sketchUsable_)
        return Verdict::open;
    if (!ruledOutBefore_.empty() && ruledOutBefore_[row])
        return Verdict::no;
    const bool may = entry.sketch.mayContain(sketch_);
    if (may && sketchDecides_)
        return Verdict::yes;
    if (!may && entry.sketchHasWholeContent)
        return Verdict::no;
    return Verdict::open;
}
