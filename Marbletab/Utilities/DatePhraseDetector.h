#pragma once

#include "Marbletab/Utilities/Calendar.h"

#include <QDateTime>
#include <QString>
#include <QStringView>

#include <functional>
#include <optional>

// Finds the first date or time phrase in a text, for searching the history by when an item was
// copied. English phrases, resolved against an injected clock and calendar (zone and locale; the
// locale gives the first day of the week):
//   - "today", "yesterday", "tomorrow";
//   - a weekday name, optionally after "last" ("monday" is today when today is a Monday, else the
//     latest Monday before; "last monday" is always before today);
//   - "last week", "this week" (locale weeks) and "last month", each with its length as duration;
//   - a month name (or its three-letter form) with a day, in either order, with an optional year
//     ("march 5", "5 mar", "march 5, 2024"); without a year the latest such day not after today;
//   - an ISO date "2024-03-05";
//   - a time "5pm", "5 pm", "5:30 pm", "17:30", alone (today) or after a day phrase, optionally
//     joined by "at" ("yesterday at 5pm").
// A month name alone is no phrase, so words such as "may" stay plain text. Matching ignores case
// and needs word boundaries. Stateless: one detector serves every search.
class DatePhraseDetector {
public:
    struct Match {
        QDateTime date;
        double durationSeconds = 0; // 0: a moment or a day, no period
        qsizetype position = 0;      // the covered part of the text
        qsizetype length = 0;
    };

    // No clock: the system clock. No calendar: the system's current one, read on every call.
    explicit DatePhraseDetector(std::function<QDateTime()> now = {}, std::optional<Calendar> calendar = std::nullopt);

    std::optional<Match> firstMatch(QStringView text) const;

    Calendar calendar() const { return calendar_ ? *calendar_ : Calendar::current(); }

private:
    std::function<QDateTime()> now_;
    std::optional<Calendar> calendar_;
};
