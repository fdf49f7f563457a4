#pragma once

#include "Marbletab/Utilities/Calendar.h"
#include "Marbletab/Utilities/EnumText.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <array>
#include <utility>

class ClipboardItem;

// The item property a smart-list condition tests.
enum class CriterionField { type, app, content, tag, date, length, saved };
inline constexpr std::array<CriterionField, 7> allCriterionFields{
    CriterionField::type, CriterionField::app, CriterionField::content, CriterionField::tag,
    CriterionField::date, CriterionField::length, CriterionField::saved};

// The comparison. `is_` is stored as "is".
enum class CriterionOp { is_, isNot, contains, notContains, beginsWith, endsWith, matchesRegex, within, greaterThan, lessThan };
inline constexpr std::array<CriterionOp, 10> allCriterionOps{
    CriterionOp::is_, CriterionOp::isNot, CriterionOp::contains, CriterionOp::notContains,
    CriterionOp::beginsWith, CriterionOp::endsWith, CriterionOp::matchesRegex, CriterionOp::within,
    CriterionOp::greaterThan, CriterionOp::lessThan};

// The spans a date condition can name.
enum class DateWindow { today, yesterday, last7, last30, thisMonth };
inline constexpr std::array<DateWindow, 5> allDateWindows{
    DateWindow::today, DateWindow::yesterday, DateWindow::last7, DateWindow::last30, DateWindow::thisMonth};

QString toString(CriterionField field);
QString toString(CriterionOp op);
QString toString(DateWindow window);
template <> std::optional<CriterionField> fromString<CriterionField>(QStringView text);
template <> std::optional<CriterionOp> fromString<CriterionOp>(QStringView text);
template <> std::optional<DateWindow> fromString<DateWindow>(QStringView text);

QString displayName(CriterionField field);
QString displayName(CriterionOp op);
QString displayName(DateWindow window);

// The operators the editor offers for a field, first one the default.
QList<CriterionOp> operators(CriterionField field);

// The half-open span [start, end) of the window around `now`, in calendar days.
std::pair<QDateTime, QDateTime> dateWindowRange(DateWindow window, const QDateTime& now, const Calendar& calendar);

// One smart-list condition.
struct SmartCriterion {
    CriterionField field = CriterionField::content;
    CriterionOp op = CriterionOp::contains;
    QString value;

    bool operator==(const SmartCriterion&) const = default;

    // Whether the item satisfies the condition. Malformed operands give false; date windows are
    // measured from the current moment in the current calendar.
    bool evaluate(const ClipboardItem& item) const;
    bool evaluate(const ClipboardItem& item, const QDateTime& now, const Calendar& calendar) const;

    // "Type is Phone", "Date within Last 7 days", …
    QString summary() const;
};

// Strict base-10 64-bit parse: optional sign, digits only, nothing else.
std::optional<qint64> parseInt64(QStringView text);
