#pragma once

#include <QList>
#include <QString>

// The texts of the retention window and of the question asked before it narrows.
namespace RetentionChange {

// "1 day", "1 week", "1 month", "3 months", "1 year", else "<n> days".
QString retentionLabel(int days);
// "Keeping items for <new> instead of <old> will remove <count> at the next cleanup. Saved items
// are never removed."
QString narrowingMessage(int oldDays, int newDays, qint64 count);
// "Continue" for no items, else "Remove <count>".
QString confirmTitle(qint64 count);
// While the count is made, and when it could not be made.
QString countingMessage(int oldDays, int newDays);
QString countFailedMessage(int oldDays, int newDays);

} // namespace RetentionChange
