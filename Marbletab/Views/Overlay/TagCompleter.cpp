/*
 * Finds the tags to offer for a query and steps the highlight through the stored entries.
 */
#include "Marbletab/Views/Overlay/TagCompleter.h"

#include "Marbletab/ViewModels/TagTokens.h"

QStringList TagCompleter::completions(const QString& query, bool fieldFocused,
                                      const std::function<const QStringList&()>& allTags)
{
    if (!fieldFocused)
        return {};
    const std::optional<CompleterContext> context = TagTokens::completerContext(query);
    if (!context)
        return {};
    return TagTokens::rankedCompletions(allTags(), context->partial, context->priorTags, kLimit);
}

void TagCompleter::move(bool down)
{
    const int n = int(entries_.size());
    if (n == 0)
        return;
    // Adding n keeps the left side of % from going negative: with 3 entries, up from row 0 gives
    // (0 - 1 + 3) % 3 = 2.
    selection_ = down ? (selection_ + 1) % n : (selection_ - 1 + n) % n;
}

std::optional<QString> TagCompleter::highlighted() const
{
    // setEntries() can shorten the list without moving selection_.
    if (selection_ < 0 || selection_ >= entries_.size())
        return std::nullopt;
    return entries_[selection_];
}
