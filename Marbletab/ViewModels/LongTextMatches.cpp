/*
 * Answers whether long texts hold a needle by searches that run off the main thread, and keeps the
 * answers per item and revision. A pass starts with beginPass(), reads answer() and reports what
 * it lacks through need(); endPass() then starts the searches for that, stored texts by row and
 * the others from the copy in memory. Results go through settle() into the answers before
 * `arrived_` is called, so a pass made from that call finds them.
 */
#include "Marbletab/ViewModels/LongTextMatches.h"

#include "Marbletab/ViewModels/InMemoryTextSearch.h"
#include "Platform/Logging.h"

#include <algorithm>
#include <utility>

TOVAN_LOGGING_CATEGORY(lcLongTextMatches, "LongTextMatches")

LongTextMatches::~LongTextMatches()
{
    // The callbacks of running searches hold `this`.
    cancel();
}

void LongTextMatches::beginPass(const QString& needle)
{
    needed_.clear();
    // The same needle keeps its answers and lets running searches go on. Another needle makes both
    // worthless, as answers are stored without the needle they belong to.
    if (needle == needle_)
        return;
    cancel();
    answers_.clear();
    needle_ = needle;
}

std::optional<bool> LongTextMatches::answer(const QUuid& item, quint32 revision) const
{
    // nullopt means not known, which is not the same as false: an answer for another revision of
    // the item counts as none.
    const auto found = answers_.constFind(item);
    if (found == answers_.constEnd() || found->revision != revision)
        return std::nullopt;
    return found->holds;
}

void LongTextMatches::need(const QUuid& item, quint32 revision, qint64 row, const std::optional<QString>& inMemory)
{
    needed_.insert(item, {revision, row, inMemory});
}

void LongTextMatches::endPass(const Search& search, std::function<void()> arrived)
{
    // Running searches are left alone when they cover all that this pass needs. With A and B being
    // searched, a pass needing only A changes nothing, while one needing A and C cancels both and
    // searches A and C afresh. A pass that needs nothing is covered too.
    const bool covered = std::all_of(needed_.keyValueBegin(), needed_.keyValueEnd(), [&](const auto& wanted) {
        const auto asked = searching_.constFind(wanted.first);
        return asked != searching_.constEnd() && *asked == wanted.second;
    });
    if (covered)
        return;
    cancel();
    search_ = search;
    arrived_ = std::move(arrived);
    searching_ = std::exchange(needed_, {});
    qCDebug(lcLongTextMatches, "Searching %lld texts off the main thread for a text of %lld characters",
            static_cast<long long>(searching_.size()), static_cast<long long>(needle_.size()));
    Wants stored;
    Wants inMemory;
    for (auto wanted = searching_.constBegin(); wanted != searching_.constEnd(); ++wanted)
        (wanted->inMemory ? inMemory : stored).insert(wanted.key(), *wanted);
    if (!stored.isEmpty())
        searchStored(std::move(stored), false);
    if (!inMemory.isEmpty())
        searchInMemory(std::move(inMemory));
}

void LongTextMatches::searchStored(Wants wants, bool isRetry)
{
    if (!search_) {
        // With no search to ask, these texts stay unanswered; those in memory are still searched.
        forget(wants);
        return;
    }
    std::vector<qint64> rows;
    rows.reserve(size_t(wants.size()));
    for (const Wanted& wanted : std::as_const(wants))
        rows.push_back(wanted.row);
    std::sort(rows.begin(), rows.end());
    cancelStored_ = search_(needle_, std::move(rows),
                            [this, wants = std::move(wants), isRetry](const std::optional<platform::RowSet>& held) {
                                // Cleared first, since this search is over: `arrived_` or a retry
                                // may set a new cancel function, which must not be wiped
                                // afterwards.
                                cancelStored_ = nullptr;
                                if (held) {
                                    settle(wants, [&](const QUuid&, const Wanted& wanted) { return held->contains(wanted.row); });
                                    arrived_();
                                } else if (!isRetry) {
                                    // A failed search is repeated once with the same wants; a
                                    // second failure gives them up without calling `arrived_`.
                                    searchStored(wants, true);
                                } else {
                                    qCWarning(lcLongTextMatches,
                                              "%lld long texts could not be searched; the list leaves them out",
                                              static_cast<long long>(wants.size()));
                                    forget(wants);
                                }
                            });
}

void LongTextMatches::searchInMemory(Wants wants)
{
    std::vector<QUuid> items;
    std::vector<QString> texts;
    items.reserve(size_t(wants.size()));
    texts.reserve(size_t(wants.size()));
    // Both lists are filled in one loop, so that `held[i]` below answers for `items[i]`. Each want
    // here must carry its text, as endPass() sorted them.
    for (auto wanted = wants.constBegin(); wanted != wants.constEnd(); ++wanted) {
        items.push_back(wanted.key());
        texts.push_back(*wanted->inMemory);
    }
    cancelInMemory_ = InMemoryTextSearch::start(
        needle_, std::move(texts), [this, wants, items = std::move(items)](const std::vector<bool>& held) {
            cancelInMemory_ = nullptr;
            QHash<QUuid, bool> holds;
            for (size_t i = 0; i < items.size(); ++i)
                holds.insert(items[i], held[i]);
            settle(wants, [&](const QUuid& item, const Wanted&) { return holds.value(item); });
            arrived_();
        });
}

void LongTextMatches::settle(const Wants& asked, const std::function<bool(const QUuid&, const Wanted&)>& held)
{
    qsizetype holding = 0;
    for (auto wanted = asked.constBegin(); wanted != asked.constEnd(); ++wanted) {
        const bool holds = held(wanted.key(), *wanted);
        holding += holds ? 1 : 0;
        // Stored with the revision that was asked for, so an item changed since then does not get
        // this answer.
        answers_.insert(wanted.key(), {wanted->revision, holds});
        searching_.remove(wanted.key());
    }
    qCDebug(lcLongTextMatches, "Answered off the main thread for a text of %lld characters: %lld of %lld texts hold it",
            static_cast<long long>(needle_.size()), static_cast<long long>(holding), static_cast<long long>(asked.size()));
}

void LongTextMatches::forget(const Wants& asked)
{
    // No answer is stored, so a later pass that needs these texts searches for them again.
    for (auto wanted = asked.constBegin(); wanted != asked.constEnd(); ++wanted)
        searching_.remove(wanted.key());
}

void LongTextMatches::cancel()
{
    if (isSearching())
        qCDebug(lcLongTextMatches, "Search off the main thread for a text of %lld characters cancelled",
                static_cast<long long>(needle_.size()));
    // The member is emptied before the call, so each cancel function runs at most once.
    if (auto cancel = std::exchange(cancelStored_, nullptr))
        cancel();
    if (auto cancel = std::exchange(cancelInMemory_, nullptr))
        cancel();
    searching_.clear();
}
