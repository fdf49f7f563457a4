/*
 * Tests item snapshots against conditions that the constructor prepares for a fixed time and
 * calendar and sorts by cost. matches() then walks them in that order and stops at the first one
 * that settles the answer. withOwnPatterns() makes a copy to hand to another thread, and
 * patternsThatGaveUp() gathers what the conditions report after testing.
 */
#include "Marbletab/Models/SmartListMatcher.h"

#include <algorithm>

SmartListMatcher::SmartListMatcher(const QList<SmartCriterion>& criteria, SmartMatchMode mode, const QDateTime& now,
                                   const Calendar& calendar)
    : mode_(mode)
{
    conditions_.reserve(size_t(criteria.size()));
    for (const SmartCriterion& criterion : criteria)
        conditions_.emplace_back(criterion, now, calendar);
    // All and any give the same answer in any order, so the cheap tests go first and decide most
    // items before a text is read.
    std::stable_sort(conditions_.begin(), conditions_.end(),
                     [](const PreparedCriterion& a, const PreparedCriterion& b) { return a.cost() < b.cost(); });
}

bool SmartListMatcher::matches(const ItemSnapshot& item) const
{
    const auto test = [&item](const PreparedCriterion& condition) { return condition.matches(item); };
    // Without conditions, any_of gives false and all_of gives true, the same answers as
    // SmartList::matches().
    return mode_ == SmartMatchMode::any ? std::any_of(conditions_.begin(), conditions_.end(), test)
                                        : std::all_of(conditions_.begin(), conditions_.end(), test);
}

SmartListMatcher SmartListMatcher::withOwnPatterns() const
{
    // The conditions are replaced in the copy only, so this matcher is left unchanged and the
    // sorted order carries over.
    SmartListMatcher copy = *this;
    for (PreparedCriterion& condition : copy.conditions_)
        condition = condition.withOwnPattern();
    return copy;
}

QStringList SmartListMatcher::patternsThatGaveUp() const
{
    QStringList patterns;
    for (const PreparedCriterion& condition : conditions_) {
        // Two conditions may share a pattern; it is listed once, at its first position in cost
        // order.
        if (const auto pattern = condition.patternThatGaveUp(); pattern && !patterns.contains(*pattern))
            patterns.append(*pattern);
    }
    return patterns;
}
