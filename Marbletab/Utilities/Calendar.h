#pragma once

#include <QDateTime>
#include <QLocale>
#include <QTimeZone>

#include <utility>

// The calendar that day and month arithmetic runs in: Gregorian, in a time zone, with a locale
// for formatting. Tests pass fixed ones; the program uses `current()`.
struct Calendar {
    QTimeZone timeZone;
    QLocale locale;

    // The system time zone and locale.
    static Calendar current();

    QDateTime inZone(const QDateTime& moment) const { return moment.toTimeZone(timeZone); }
    // The first instant of the day holding `moment` (handles days that skip midnight).
    QDateTime startOfDay(const QDateTime& moment) const;
    // Calendar-day steps: the wall-clock time is kept across daylight-saving changes.
    QDateTime addingDays(const QDateTime& moment, int days) const;
    bool isSameDay(const QDateTime& a, const QDateTime& b) const;
    // The month holding `moment`: its first instant and the first instant of the next month.
    std::pair<QDateTime, QDateTime> monthInterval(const QDateTime& moment) const;
};
