/*
 * Supplies the vocabulary of smart-list conditions and evaluates one condition against one item.
 * Names leave through toString in their stored form or displayName in readable form, and come back
 * through fromString. evaluate() builds a PreparedCriterion, whose constructor in turn calls
 * dateWindowRange and parseInt64 here to read its operand. Date windows are remembered per thread,
 * because they change only with the day or the zone.
 */
#include "Marbletab/Models/SmartCriterion.h"

#include "Marbletab/Models/ContentType.h"
#include "Marbletab/Models/PreparedCriterion.h"

#include <limits>

// The switch has no default, so a compiler that checks enum switches can point out a case left
// out. Changing one of these strings changes what stored conditions are read by.
QString toString(CriterionField field)
{
    switch (field) {
    case CriterionField::type: return QStringLiteral("type");
    case CriterionField::app: return QStringLiteral("app");
    case CriterionField::content: return QStringLiteral("content");
    case CriterionField::tag: return QStringLiteral("tag");
    case CriterionField::date: return QStringLiteral("date");
    case CriterionField::length: return QStringLiteral("length");
    case CriterionField::saved: return QStringLiteral("saved");
    }
    return {};
}

QString toString(CriterionOp op)
{
    switch (op) {
    case CriterionOp::is_: return QStringLiteral("is");
    case CriterionOp::isNot: return QStringLiteral("isNot");
    case CriterionOp::contains: return QStringLiteral("contains");
    case CriterionOp::notContains: return QStringLiteral("notContains");
    case CriterionOp::beginsWith: return QStringLiteral("beginsWith");
    case CriterionOp::endsWith: return QStringLiteral("endsWith");
    case CriterionOp::matchesRegex: return QStringLiteral("matchesRegex");
    case CriterionOp::within: return QStringLiteral("within");
    case CriterionOp::greaterThan: return QStringLiteral("greaterThan");
    case CriterionOp::lessThan: return QStringLiteral("lessThan");
    }
    return {};
}

QString toString(DateWindow window)
{
    switch (window) {
    case DateWindow::today: return QStringLiteral("today");
    case DateWindow::yesterday: return QStringLiteral("yesterday");
    case DateWindow::last7: return QStringLiteral("last7");
    case DateWindow::last30: return QStringLiteral("last30");
    case DateWindow::thisMonth: return QStringLiteral("thisMonth");
    }
    return {};
}

template <>
std::optional<CriterionField> fromString<CriterionField>(QStringView text) { return enumFromString(text, allCriterionFields); }
template <>
std::optional<CriterionOp> fromString<CriterionOp>(QStringView text) { return enumFromString(text, allCriterionOps); }
template <>
std::optional<DateWindow> fromString<DateWindow>(QStringView text) { return enumFromString(text, allDateWindows); }

// These labels also open the text that summary() builds.
QString displayName(CriterionField field)
{
    switch (field) {
    case CriterionField::type: return QStringLiteral("Type");
    case CriterionField::app: return QStringLiteral("Source App");
    case CriterionField::content: return QStringLiteral("Content");
    case CriterionField::tag: return QStringLiteral("Tag");
    case CriterionField::date: return QStringLiteral("Date");
    case CriterionField::length: return QStringLiteral("Length");
    case CriterionField::saved: return QStringLiteral("Saved");
    }
    return {};
}

QString displayName(CriterionOp op)
{
    switch (op) {
    case CriterionOp::is_: return QStringLiteral("is");
    case CriterionOp::isNot: return QStringLiteral("is not");
    case CriterionOp::contains: return QStringLiteral("contains");
    case CriterionOp::notContains: return QStringLiteral("does not contain");
    case CriterionOp::beginsWith: return QStringLiteral("begins with");
    case CriterionOp::endsWith: return QStringLiteral("ends with");
    case CriterionOp::matchesRegex: return QStringLiteral("matches regex");
    case CriterionOp::within: return QStringLiteral("within");
    case CriterionOp::greaterThan: return QStringLiteral("greater than");
    case CriterionOp::lessThan: return QStringLiteral("less than");
    }
    return {};
}

QString displayName(DateWindow window)
{
    switch (window) {
    case DateWindow::today: return QStringLiteral("Today");
    case DateWindow::yesterday: return QStringLiteral("Yesterday");
    case DateWindow::last7: return QStringLiteral("Last 7 days");
    case DateWindow::last30: return QStringLiteral("Last 30 days");
    case DateWindow::thisMonth: return QStringLiteral("This month");
    }
    return {};
}

// The lists match what PreparedCriterion can test: content takes the text operators, length the
// two comparisons, and the fields answered through negatedByOp take "is" and "is not".
QList<CriterionOp> operators(CriterionField field)
{
    switch (field) {
    case CriterionField::type:
    case CriterionField::app:
    case CriterionField::tag:
    case CriterionField::saved:
        return {CriterionOp::is_, CriterionOp::isNot};
    case CriterionField::content:
        return {CriterionOp::contains, CriterionOp::notContains, CriterionOp::beginsWith,
                CriterionOp::endsWith, CriterionOp::matchesRegex};
    case CriterionField::date:
        return {CriterionOp::within};
    case CriterionField::length:
        return {CriterionOp::greaterThan, CriterionOp::lessThan};
    }
    return {};
}

namespace {
std::pair<QDateTime, QDateTime> computeDateWindowRange(DateWindow window, const QDateTime& now, const Calendar& calendar)
{
    // The date is taken in the calendar's zone, since the same instant can fall on different days
    // in different zones.
    const QDate today = calendar.inZone(now).date();
    // Whole calendar days: step the date, then take that day's first instant.
    const auto dayStart = [&](int offset) { return today.addDays(offset).startOfDay(calendar.timeZone).toUTC(); };
    switch (window) {
    case DateWindow::today: return {dayStart(0), dayStart(1)};
    case DateWindow::yesterday: return {dayStart(-1), dayStart(0)};
    // Today counts as one of the seven: on 10 March the window runs from the start of 4 March up
    // to the start of 11 March. The 30-day window steps back 29 days for the same reason.
    case DateWindow::last7: return {dayStart(-6), dayStart(1)};
    case DateWindow::last30: return {dayStart(-29), dayStart(1)};
    case DateWindow::thisMonth: {
        const auto [start, end] = calendar.monthInterval(now);
        return {start.toUTC(), end.toUTC()};
    }
    }
    return {dayStart(0), dayStart(1)};
}

// A window depends only on the day that holds "now", so its bounds hold until that day ends.
// Time-zone arithmetic is slow and a smart list asks once per history item.
struct DateWindowMemo {
    // The zone and the day's bounds are the key under which the ranges hold; each range stays
    // empty until its window is first asked for.
    QByteArray zone;
    QDateTime dayStart, dayEnd;
    std::array<std::optional<std::pair<QDateTime, QDateTime>>, allDateWindows.size()> ranges;
};
} // namespace

std::pair<QDateTime, QDateTime> dateWindowRange(DateWindow window, const QDateTime& now, const Calendar& calendar)
{
    // One memo per thread lets several threads evaluate conditions without a lock.
    thread_local DateWindowMemo memo;
    const QByteArray zone = calendar.timeZone.id();
    // Start over when the zone differs, nothing is remembered yet, or the moment lies outside the
    // remembered day, whether later or earlier. Clearing the whole memo drops every range of the
    // old day at once.
    if (memo.zone != zone || !memo.dayStart.isValid() || now < memo.dayStart || now >= memo.dayEnd) {
        memo = DateWindowMemo{};
        const auto [start, end] = computeDateWindowRange(DateWindow::today, now, calendar);
        memo.zone = zone;
        memo.dayStart = start;
        memo.dayEnd = end;
    }
    // The enum value is the index, so DateWindow must keep counting from zero without gaps and
    // allDateWindows must list every case.
    auto& range = memo.ranges[size_t(window)];
    if (!range)
        range = computeDateWindowRange(window, now, calendar);
    return *range;
}

std::optional<qint64> parseInt64(QStringView text)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    // Nothing is left to read: the text was empty or a lone sign.
    if (i == text.size())
        return std::nullopt;
    // Accumulate as a negative number so that the minimum fits.
    qint64 value = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        const int digit = c - u'0';
        // Tests before multiplying, as signed overflow is undefined. After 922337203685477580 a
        // digit 8 gives bound -922337203685477580 and passes, reaching the minimum exactly; a
        // digit 9 gives bound -922337203685477579 and is refused.
        if (value < (std::numeric_limits<qint64>::min() + digit) / 10)
            return std::nullopt;
        value = value * 10 - digit;
    }
    if (!negative) {
        // The minimum has no positive counterpart: 9223372036854775808 is refused without a minus
        // sign and accepted with one.
        if (value == std::numeric_limits<qint64>::min())
            return std::nullopt;
        value = -value;
    }
    return value;
}

bool SmartCriterion::evaluate(const ClipboardItem& item) const
{
    // Only date conditions read the moment and the calendar, so the other fields skip the clock
    // and zone lookups and pass placeholders.
    if (field == CriterionField::date)
        return evaluate(item, QDateTime::currentDateTimeUtc(), Calendar::current());
    return evaluate(item, QDateTime(), Calendar{});
}

// Prepares the operand afresh on each call, including compiling a pattern. For many items, build
// one PreparedCriterion and call its matches().
bool SmartCriterion::evaluate(const ClipboardItem& item, const QDateTime& now, const Calendar& calendar) const
{
    return PreparedCriterion(*this, now, calendar).matches(item);
}

QString SmartCriterion::summary() const
{
    // The raw value is the starting label, so a window or type name that cannot be read is shown
    // as it was stored.
    QString valueLabel = value;
    switch (field) {
    case CriterionField::saved:
        // Anything other than exactly "true" reads as not saved, the same rule PreparedCriterion
        // applies when testing.
        valueLabel = value == u"true" ? QStringLiteral("Saved") : QStringLiteral("Not saved");
        break;
    case CriterionField::date:
        if (const auto window = fromString<DateWindow>(value))
            valueLabel = displayName(*window);
        break;
    case CriterionField::type:
        if (const auto type = fromString<ContentType>(value))
            valueLabel = label(*type);
        break;
    default:
        break;
    }
    return displayName(field) + u' ' + displayName(op) + u' ' + valueLabel;
}
