#include "Marbletab/ViewModels/LongTextMatches.h"

#include <algorithm>
#include <utility>

LongTextMatches::~LongTextMatches()
{
    cancel();
}

void LongTextMatches::beginPass(const QString& needle)
{
    needed_.clear();
    if (needle == needle_)
        return;
    cancel();
    answers_.clear();
    needle_ = needle;
}

std::optional<bool> LongTextMatches::answer(qint64 row, quint32 revision) const
{
    const auto found = answers_.find(row);
    if (found == answers_.end() || found->second.revision != revision)
        return std::nullopt;
    return found->second.holds;
}

void LongTextMatches::need(qint64 row, quint32 revision)
{
    needed_[row] = revision;
}

void LongTextMatches::endPass(const Search& search, std::function<void()> arrived)
{
    const bool covered = std::all_of(needed_.begin(), needed_.end(), [&](const auto& wanted) {
        const auto asked = searching_.find(wanted.first);
        return asked != searching_.end() && asked->second == wanted.second;
    });
    if (covered)
        return;
    cancel();
    if (!search)
        return;
    std::vector<qint64> rows;
    rows.reserve(needed_.size());
    for (const auto& [row, revision] : needed_)
        rows.push_back(row);
    std::sort(rows.begin(), rows.end());
    searching_ = std::move(needed_);
    needed_.clear();
    cancel_ = search(needle_, std::move(rows), [this, arrived = std::move(arrived)](const platform::RowSet& held) {
        for (const auto& [row, revision] : searching_)
            answers_[row] = {revision, held.contains(row)};
        searching_.clear();
        cancel_ = nullptr;
        arrived();
    });
}

void LongTextMatches::cancel()
{
    if (auto cancel = std::exchange(cancel_, nullptr))
        cancel();
    searching_.clear();
}
