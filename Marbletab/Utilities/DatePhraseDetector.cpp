/*
 * Finds date phrases with a single large regular expression and turns the first one that names a
 * real date into a start moment, a length and a text range. The expression is built once from the
 * name tables; its named groups tell firstMatch which kind of phrase it met. Candidates are taken
 * from left to right: a period returns at once, other phrases first settle a day and then an
 * optional time through timeOf. A candidate with an impossible day or time is passed over and the
 * search goes on behind it.
 */
#include "Marbletab/Utilities/DatePhraseDetector.h"

#include <QRegularExpression>
#include <QTime>

#include <array>

namespace {

constexpr std::array<const char*, 12> monthNames{"january", "february", "march",     "april",   "may",      "june",
                                                 "july",    "august",   "september", "october", "november", "december"};
constexpr std::array<const char*, 7> weekdayNames{"monday", "tuesday", "wednesday", "thursday",
                                                  "friday", "saturday", "sunday"};

// Full names first, so that "march" is not read as "mar" followed by "ch".
QString monthPattern()
{
    QStringList names;
    for (const char* name : monthNames)
        names.append(QLatin1String(name));
    // "may" is missing here because its full name already has three letters.
    names << QStringLiteral("jan") << QStringLiteral("feb") << QStringLiteral("mar") << QStringLiteral("apr")
          << QStringLiteral("jun") << QStringLiteral("jul") << QStringLiteral("aug") << QStringLiteral("sept")
          << QStringLiteral("sep") << QStringLiteral("oct") << QStringLiteral("nov") << QStringLiteral("dec");
    return names.join(QLatin1Char('|'));
}

QString weekdayPattern()
{
    QStringList names;
    for (const char* name : weekdayNames)
        names.append(QLatin1String(name));
    return names.join(QLatin1Char('|'));
}

// One expression for every phrase; at one position the longer forms come first.
const QRegularExpression& phraseExpression()
{
    static const QRegularExpression expression = [] {
        const QString month = monthPattern();
        const QString ordinal = QStringLiteral("(?:st|nd|rd|th)?");
        // Group names are unique, so the time after a day and the time alone differ by prefix.
        const auto time = [](const QString& prefix) {
            // The prefix goes in front of each group name, so "d" yields dhour, dminute and so on.
            // A bare number is no time: the first form needs am or pm, the second a colon with two
            // minute digits.
            return QStringLiteral("(?:(?<%1hour>\\d{1,2})(?::(?<%1minute>\\d{2}))?\\s*(?<%1meridiem>am|pm)"
                                  "|(?<%1hour24>\\d{1,2}):(?<%1minute24>\\d{2}))")
                .arg(prefix);
        };
        const QString day = QStringLiteral(
                                "(?:(?<relative>today|yesterday|tomorrow)"
                                "|(?<last>last\\s+)?(?<weekday>%1)"
                                "|(?<isoYear>\\d{4})-(?<isoMonth>\\d{2})-(?<isoDay>\\d{2})"
                                "|(?<month>%2)\\.?\\s+(?<day>\\d{1,2})%3(?:,?\\s+(?<year>\\d{4}))?"
                                "|(?<dayFirst>\\d{1,2})%3\\s+(?<monthAfter>%2)\\.?(?:,?\\s+(?<yearAfter>\\d{4}))?)")
                                .arg(weekdayPattern(), month, ordinal);
        const QString period = QStringLiteral("(?<period>last\\s+week|this\\s+week|last\\s+month)");
        // The lookarounds refuse a phrase that touches a letter or digit of any script, so "dismay
        // 5" holds no May date. They can also make the optional time drop out: in "monday 17:305"
        // the match shrinks to "monday".
        const QString pattern =
            QStringLiteral("(?<![\\p{L}\\p{N}])(?:%1|%2(?:\\s+(?:at\\s+)?%3)?|%4)(?![\\p{L}\\p{N}])")
                .arg(period, day, time(QStringLiteral("d")), time(QStringLiteral("t")));
        return QRegularExpression(pattern, QRegularExpression::CaseInsensitiveOption
                                               | QRegularExpression::UseUnicodePropertiesOption);
    }();
    return expression;
}

// Compares just the first three letters, which differ between the twelve months, so "sept", "sep"
// and "september" all give 9.
std::optional<int> monthNumber(const QString& name)
{
    const QString lower = name.toLower();
    for (int i = 0; i < 12; ++i)
        if (QLatin1String(monthNames[static_cast<size_t>(i)]).startsWith(lower.left(3)))
            return i + 1;
    return std::nullopt;
}

int weekdayNumber(const QString& name)
{
    const QString lower = name.toLower();
    for (int i = 0; i < 7; ++i)
        if (lower == QLatin1String(weekdayNames[static_cast<size_t>(i)]))
            return i + 1; // Qt::Monday = 1
    // Not reached from firstMatch, since the expression captures only the full names in the table.
    return 1;
}

// The captured time, or none when the text names no valid time of day. `present` tells whether
// the phrase holds a time at all.
std::optional<QTime> timeOf(const QRegularExpressionMatch& match, bool* present)
{
    *present = true;
    // At most one prefix has captures in a match: "d" for a time after a day, "t" for a time
    // alone.
    for (const QString& prefix : {QStringLiteral("d"), QStringLiteral("t")}) {
        if (match.hasCaptured(prefix + QLatin1String("meridiem"))) {
            const int hour = match.captured(prefix + QLatin1String("hour")).toInt();
            const QString minuteText = match.captured(prefix + QLatin1String("minute"));
            const int minute = minuteText.isEmpty() ? 0 : minuteText.toInt();
            if (hour < 1 || hour > 12 || minute > 59)
                return std::nullopt;
            const bool pm = match.captured(prefix + QLatin1String("meridiem")).toLower() == QLatin1String("pm");
            // The remainder maps 12 to 0 before the afternoon is added: 12 am is 0, 12 pm is 12
            // and 5 pm is 17.
            return QTime((hour % 12) + (pm ? 12 : 0), minute);
        }
        if (match.hasCaptured(prefix + QLatin1String("hour24"))) {
            const int hour = match.captured(prefix + QLatin1String("hour24")).toInt();
            const int minute = match.captured(prefix + QLatin1String("minute24")).toInt();
            if (hour > 23 || minute > 59)
                return std::nullopt;
            return QTime(hour, minute);
        }
    }
    *present = false;
    // A filled value keeps "no time in the phrase" apart from the empty result for an invalid
    // time. Callers must look at `present` before using this midnight.
    return QTime(0, 0);
}

} // namespace

// The default clock may run in UTC because firstMatch converts its moment to the calendar's zone
// before taking the day.
DatePhraseDetector::DatePhraseDetector(std::function<QDateTime()> now, std::optional<Calendar> calendar)
    : now_(now ? std::move(now) : [] { return QDateTime::currentDateTimeUtc(); }), calendar_(std::move(calendar))
{
}

std::optional<DatePhraseDetector::Match> DatePhraseDetector::firstMatch(QStringView text) const
{
    const QString subject = text.toString();
    // Calendar and today are read once per call, so the candidates in one text are resolved
    // against the same day even around midnight.
    const Calendar calendar = this->calendar();
    const QDate today = calendar.inZone(now_()).date();
    const auto startOf = [&](QDate date) { return date.startOfDay(calendar.timeZone); };

    // Matching resumes behind the previous match, so a rejected phrase is skipped whole: in
    // "2024-02-30 5pm" the time goes with the impossible day.
    auto matches = phraseExpression().globalMatch(subject);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        const auto found = [&](QDateTime date, double duration = 0) {
            return Match{std::move(date), duration, match.capturedStart(), match.capturedLength()};
        };

        if (match.hasCaptured(u"period")) {
            // The expression allows any run of whitespace between the words; simplified() reduces
            // it to the single space compared below.
            const QString period = match.captured(u"period").toLower().simplified();
            if (period == QLatin1String("last month")) {
                // Going to the first of the month before stepping back avoids clamped days: 31
                // March becomes 1 March, then 1 February. The length is measured between two day
                // starts, so a clock change within the period is counted.
                const QDate first = QDate(today.year(), today.month(), 1).addMonths(-1);
                const QDateTime start = startOf(first);
                return found(start, double(start.secsTo(startOf(first.addMonths(1)))));
            }
            // Days since the week began; adding 7 keeps the remainder from going negative. On a
            // Wednesday (3) with weeks starting on Sunday (7), (3 - 7 + 7) % 7 is 3.
            const int back = (today.dayOfWeek() - int(calendar.locale.firstDayOfWeek()) + 7) % 7;
            QDate first = today.addDays(-back);
            if (period == QLatin1String("last week"))
                first = first.addDays(-7);
            const QDateTime start = startOf(first);
            return found(start, double(start.secsTo(startOf(first.addDays(7)))));
        }

        // Stays today when the phrase is a time alone, as none of the branches below then applies.
        std::optional<QDate> date = today;
        if (match.hasCaptured(u"relative")) {
            const QString word = match.captured(u"relative").toLower();
            date = today.addDays(word == QLatin1String("yesterday") ? -1 : word == QLatin1String("tomorrow") ? 1 : 0);
        } else if (match.hasCaptured(u"weekday")) {
            // On a Monday (1), "friday" (5) gives (1 - 5 + 7) % 7 = 3 days back. "last" changes
            // the result only when the named day is today, where 0 becomes 7.
            int back = (today.dayOfWeek() - weekdayNumber(match.captured(u"weekday")) + 7) % 7;
            if (back == 0 && match.hasCaptured(u"last"))
                back = 7;
            date = today.addDays(-back);
        } else if (match.hasCaptured(u"isoYear")) {
            const QDate iso(match.captured(u"isoYear").toInt(), match.captured(u"isoMonth").toInt(),
                            match.captured(u"isoDay").toInt());
            date = iso.isValid() ? std::optional<QDate>(iso) : std::nullopt;
        } else if (match.hasCaptured(u"month") || match.hasCaptured(u"monthAfter")) {
            const bool monthFirst = match.hasCaptured(u"month");
            const auto month = monthNumber(match.captured(monthFirst ? u"month" : u"monthAfter"));
            const int day = match.captured(monthFirst ? u"day" : u"dayFirst").toInt();
            const QString year = match.captured(monthFirst ? u"year" : u"yearAfter");
            date.reset();
            if (!year.isEmpty()) {
                const QDate named(year.toInt(), month.value_or(0), day);
                if (named.isValid())
                    date = named;
            } else {
                // The latest such day that is not in the future.
                for (int y = today.year(); y >= today.year() - 1 && !date; --y) {
                    // Tries this year, then the previous one: on 10 January 2025, "march 5" skips
                    // 2025 as future and settles on 2024. A 29 February that neither year has
                    // leaves the date empty, so the phrase is dropped.
                    const QDate candidate(y, month.value_or(0), day);
                    if (candidate.isValid() && candidate <= today)
                        date = candidate;
                }
            }
        }
        if (!date)
            continue;

        bool hasTime = false;
        const std::optional<QTime> time = timeOf(match, &hasTime);
        // An invalid time discards the day as well: "monday 25:00" does not fall back to Monday.
        if (!time)
            continue;
        if (!hasTime)
            return found(startOf(*date));
        QDateTime moment(*date, *time, calendar.timeZone);
        // For a wall-clock time that a clock change skips and QDateTime reports as invalid, the
        // time is counted as elapsed seconds from the start of the day. If 02:00 jumps to 03:00,
        // 02:30 becomes 03:30.
        if (!moment.isValid())
            moment = startOf(*date).addSecs(QTime(0, 0).secsTo(*time));
        return found(moment);
    }
    return std::nullopt;
}
