/*
 * Builds the retention texts from plain numbers, keeping no state and looking nothing up. The
 * three messages start with the same clause from change(), which words both windows through
 * retentionLabel(), so a window reads the same wherever it is named.
 */
#include "Marbletab/Views/Settings/RetentionChange.h"

namespace RetentionChange {

namespace {

QString change(int oldDays, int newDays)
{
    return QStringLiteral("Keeping items for ") + retentionLabel(newDays) + QStringLiteral(" instead of ") +
           retentionLabel(oldDays);
}

} // namespace

QString retentionLabel(int days)
{
    switch (days) {
    case 1: return QStringLiteral("1 day");
    case 7: return QStringLiteral("1 week");
    case 30: return QStringLiteral("1 month");
    case 90: return QStringLiteral("3 months");
    case 365: return QStringLiteral("1 year");
    // A number outside the five presets still gets a readable label: 14 gives "14 days".
    default: return QString::number(days) + QStringLiteral(" days");
    }
}

QString narrowingMessage(int oldDays, int newDays, qint64 count)
{
    // Zero, one and many are worded apart: 0 gives "will remove no items", 1 gives "will remove 1
    // item", 5 gives "will remove 5 items".
    const QString removal = count == 0 ? QStringLiteral("will remove no items")
                                       : QStringLiteral("will remove ") + QString::number(count) +
                                             (count == 1 ? QStringLiteral(" item") : QStringLiteral(" items"));
    return change(oldDays, newDays) + u' ' + removal + QStringLiteral(" at the next cleanup. ") +
           QStringLiteral("Saved items are never removed.");
}

QString confirmTitle(qint64 count)
{
    // With nothing to remove the button must not announce a removal; a count of 12 gives "Remove
    // 12".
    return count == 0 ? QStringLiteral("Continue") : QStringLiteral("Remove ") + QString::number(count);
}

QString countingMessage(int oldDays, int newDays)
{
    return change(oldDays, newDays) + QStringLiteral(" removes older unsaved items at the next cleanup. ") +
           QStringLiteral("Counting them…");
}

QString countFailedMessage(int oldDays, int newDays)
{
    return change(oldDays, newDays) + QStringLiteral(" removes older unsaved items at the next cleanup, but ") +
           QStringLiteral("how many could not be determined: the history could not be read. ") +
           QStringLiteral("Nothing was changed.");
}

} // namespace RetentionChange
