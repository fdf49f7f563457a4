#pragma once

#include "Marbletab/Models/ItemSnapshot.h"
#include "Marbletab/Models/PreparedCriterion.h"
#include "Marbletab/Models/SmartList.h"

#include <QStringList>

#include <vector>

// A smart list's conditions prepared once to test a whole history at one moment: for each item's
// snapshot, the answer SmartList::matches() gives for the item (a list that does not follow the
// frontmost application). Only reads once made, so one matcher may serve several threads.
class SmartListMatcher {
public:
    SmartListMatcher(const QList<SmartCriterion>& criteria, SmartMatchMode mode, const QDateTime& now,
                     const Calendar& calendar);

    bool matches(const ItemSnapshot& item) const;

    // A copy for one more thread: see PreparedCriterion::withOwnPattern().
    SmartListMatcher withOwnPatterns() const;

    // The patterns that gave up on some item tested so far, by this matcher or its copies.
    QStringList patternsThatGaveUp() const;

private:
    std::vector<PreparedCriterion> conditions_;
    SmartMatchMode mode_;
};
