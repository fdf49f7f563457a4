#pragma once

#include "Marbletab/Models/ContentType.h"
#include "Marbletab/Models/SmartCriterion.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QString>

#include <atomic>
#include <memory>
#include <optional>
#include <utility>


// One smart-list condition made ready to test many items at one moment: its operand normalised,
// its pattern compiled, its date window and its number parsed once instead of for every item.
class PreparedCriterion {
public:
    PreparedCriterion(const SmartCriterion& criterion, const QDateTime& now, const Calendar& calendar);

    // SmartCriterion::evaluate() at the moment given above, of a ClipboardItem or of an
    // ItemSnapshot taken from one.
    template <class Item>
    bool matches(const Item& item) const;

    // A copy with a compiled pattern of its own. Every match takes a reference to its expression;
    // threads testing with one shared expression would all wait on that one count.
    PreparedCriterion withOwnPattern() const;

    // How much one test costs: fields of the item's row first, then tags, texts, patterns.
    int cost() const;

    // A pattern condition's pattern, when some item's search gave up on it (regexStepLimit): that
    // item counted as not matching. Shared with the copies made by withOwnPattern().
    std::optional<QString> patternThatGaveUp() const;

private:
    template <class Item>
    bool matchesContent(const Item& item) const;
    template <class Item>
    bool matchesLength(const Item& item) const;
    // `is` keeps the answer, every other operator turns it round.
    bool negatedByOp(bool result) const { return op_ == CriterionOp::is_ ? result : !result; }

    CriterionField field_;
    CriterionOp op_;
    QString normalized_;                  // NFC; for begins/ends with, of the lower-cased value
    std::optional<ContentType> type_;     // none: the value names no type
    bool saved_ = false;
    QRegularExpression regex_;
    std::shared_ptr<std::atomic_bool> gaveUp_;
    std::optional<std::pair<QDateTime, QDateTime>> window_;
    std::optional<qint64> limit_;
    QString pattern_;
};
