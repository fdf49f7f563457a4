#include "Marbletab/Utilities/Calendar.h"

Calendar Calendar::current()
{
    return Calendar{QTimeZone::systemTimeZone(), QLocale::system()};
}

QDateTime Calendar::startOfDay(const QDateTime& moment) const
{
    return inZone(moment).date().startOfDay(timeZone);
}

QDateTime Calendar::addingDays(const QDateTime& moment, int days) const
{
    return inZone(moment).addDays(days);
}

bool Calendar::isSameDay(const QDateTime& a, const QDateTime& b) const
{
    return inZone(a).date() == inZone(b).date();
}

std::pair<QDateTime, QDateTime> Calendar::monthInterval(const QDateTime& moment) const
{
    const QDate date = inZone(moment).date();
    const QDate first(date.year(), date.month(), 1);
    return {first.startOfDay(timeZone), first.addMonths(1).startOfDay(timeZone)};
}
