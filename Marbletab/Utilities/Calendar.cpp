#include "Marbletab/Utilities/Calendar.h"

#include <QMutex>

#include <chrono>
#include <optional>

Calendar Calendar::current()
{
    // Asking for the system zone stats /etc/localtime each time, and smart lists ask once per
    // item; a zone or locale change is still picked up within a second.
    static QMutex mutex;
    static std::optional<Calendar> cached;
    static std::chrono::steady_clock::time_point fetchedAt;
    const auto now = std::chrono::steady_clock::now();
    QMutexLocker lock(&mutex);
    if (!cached || now - fetchedAt > std::chrono::seconds(1)) {
        cached = Calendar{QTimeZone::systemTimeZone(), QLocale::system()};
        fetchedAt = now;
    }
    return *cached;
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
