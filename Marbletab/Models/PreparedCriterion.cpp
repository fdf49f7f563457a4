/*
 * Tests items against one condition whose operand was parsed beforehand. The constructor fills
 * just the members its field needs, and matches() switches on the same field to read them back, so
 * the two switches must agree. Text is compared in NFC, so that composed and decomposed accents
 * are equal. One template serves both live items and snapshots.
 */
#include "Marbletab/Models/PreparedCriterion.h"

#include "Marbletab/Models/ClipboardItem.h"
#include "Marbletab/Models/ItemSnapshot.h"
#include "Marbletab/Utilities/RegexFactory.h"
#include "Marbletab/Utilities/TextUtilities.h"
#include "Platform/CaseFolding.h"

namespace {
// A live item is normalised on each call, while a snapshot hands out a reference to the text it
// already holds.
QString normalizedContent(const ClipboardItem& item) { return nfc(item.content()); }
const QString& normalizedContent(const ItemSnapshot& item) { return item.normalizedContent(); }
} // namespace

PreparedCriterion::PreparedCriterion(const SmartCriterion& criterion, const QDateTime& now, const Calendar& calendar)
    : field_(criterion.field)
    , op_(criterion.op)
{
    const QString& value = criterion.value;
    switch (field_) {
    case CriterionField::type:
        type_ = fromString<ContentType>(value);
        break;
    case CriterionField::app:
    case CriterionField::tag:
        normalized_ = nfc(value);
        break;
    case CriterionField::saved:
        saved_ = value == u"true";
        break;
    // Prefix and suffix tests lower-case first and then normalise, in the same order as
    // matchesContent does with the item's text. For contains the operand keeps its case, because
    // that search ignores case itself.
    case CriterionField::content:
        if (op_ == CriterionOp::matchesRegex) {
            regex_ = makeBoundedRegex(value);
            pattern_ = value;
            gaveUp_ = std::make_shared<std::atomic_bool>(false);
        }
        else if (op_ == CriterionOp::beginsWith || op_ == CriterionOp::endsWith)
            normalized_ = nfc(value.toLower());
        else
            normalized_ = nfc(value);
        break;
    case CriterionField::date:
        // An unknown window name leaves window_ empty, and matches() then answers false.
        if (const auto window = fromString<DateWindow>(value))
            window_ = dateWindowRange(*window, now, calendar);
        break;
    case CriterionField::length:
        limit_ = parseInt64(value);
        break;
    }
}

PreparedCriterion PreparedCriterion::withOwnPattern() const
{
    PreparedCriterion copy = *this;
    if (op_ == CriterionOp::matchesRegex && regex_.isValid()) {
        // Building the expression from its pattern text gives compiled data that is not shared
        // with the original, which a plain copy would share. optimize() compiles it now instead of
        // during the first searches.
        copy.regex_ = QRegularExpression(regex_.pattern(), regex_.patternOptions());
        copy.regex_.optimize();
    }
    return copy;
}

std::optional<QString> PreparedCriterion::patternThatGaveUp() const
{
    // Relaxed order is enough: the flag publishes no other data, and pattern_ is not changed after
    // construction.
    if (!gaveUp_ || !gaveUp_->load(std::memory_order_relaxed))
        return std::nullopt;
    return pattern_;
}

int PreparedCriterion::cost() const
{
    if (field_ == CriterionField::tag)
        return 1;
    if (field_ == CriterionField::content)
        return op_ == CriterionOp::matchesRegex ? 3 : 2;
    return 0;
}

template <class Item>
bool PreparedCriterion::matches(const Item& item) const
{
    switch (field_) {
    case CriterionField::type:
        // Every stored type reads as one of the names; a value that names none equals no item's.
        return negatedByOp(type_ && contentTypeOrText(item.contentTypeRaw()) == *type_);
    case CriterionField::app: {
        // An item without a source app is tested as empty text, so "is not" with a named app holds
        // for it. The plain comparison comes first to spare normalising names that are already
        // equal.
        const QString source = item.sourceApp().value_or(QString());
        return negatedByOp(source == normalized_ || nfc(source) == normalized_);
    }
    case CriterionField::tag: {
        bool found = false;
        for (const QString& tag : item.tags()) {
            if (QString::compare(nfc(tag), normalized_, Qt::CaseInsensitive) == 0) {
                found = true;
                break;
            }
        }
        // With "is not", the condition holds when no tag equals the operand, which includes items
        // without tags.
        return negatedByOp(found);
    }
    case CriterionField::saved:
        return negatedByOp(item.isPinned() == saved_);
    case CriterionField::content:
        return matchesContent(item);
    case CriterionField::date: {
        if (!window_)
            return false;
        const QDateTime& timestamp = item.timestamp();
        // The end is excluded, so an item stamped exactly at midnight belongs to the new day
        // alone.
        return timestamp >= window_->first && timestamp < window_->second;
    }
    case CriterionField::length:
        return matchesLength(item);
    }
    return false;
}

template <class Item>
bool PreparedCriterion::matchesContent(const Item& item) const
{
    switch (op_) {
    case CriterionOp::contains:
    case CriterionOp::notContains: {
        // An empty operand is contained nowhere.
        const bool contained = !normalized_.isEmpty() && platform::containsIgnoringCase(normalizedContent(item), normalized_);
        return op_ == CriterionOp::contains ? contained : !contained;
    }
    case CriterionOp::beginsWith:
        return nfc(item.content().toLower()).startsWith(normalized_);
    case CriterionOp::endsWith:
        return nfc(item.content().toLower()).endsWith(normalized_);
    case CriterionOp::matchesRegex:
        switch (regexSearch(regex_, item.content())) {
        case RegexSearch::found: return true;
        case RegexSearch::notFound: return false;
        case RegexSearch::tooSlow: gaveUp_->store(true, std::memory_order_relaxed); return false;
        }
        return false;
    default:
        return false;
    }
}

template <class Item>
bool PreparedCriterion::matchesLength(const Item& item) const
{
    if (!limit_)
        return false;
    const qint64 limit = *limit_;
    const QString& content = item.content();
    // A text has no more clusters than UTF-16 units, so counting stops early.
    if (op_ == CriterionOp::greaterThan) {
        // Every length exceeds a negative limit. Past the next test the limit is below the text's
        // size, so limit + 1 cannot overflow.
        if (limit < 0)
            return true;
        if (limit >= content.size())
            return false;
        return graphemeCountUpTo(content, limit + 1) > limit;
    }
    if (limit <= 0)
        return false;
    if (limit > content.size())
        return true;
    // Counting stops at the limit. An "e" with a combining accent has two units but one cluster,
    // so it is shorter than 2.
    return graphemeCountUpTo(content, limit) < limit;
}

// The template bodies are visible only here, so each item type needs its own instantiation;
// another type would fail to link.
template bool PreparedCriterion::matches(const ClipboardItem& item) const;
template bool PreparedCriterion::matches(const ItemSnapshot& item) const;
