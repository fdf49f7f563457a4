/*
 * Stores a smart list's conditions as separator-joined text, turns them back into criteria, and
 * tests history items against them. Writing goes through setCriteria() and encode(); reading goes
 * through criteria() and decode(), which keeps its last result for reuse. Both matches() overloads
 * share one template and differ only in how a single condition is evaluated. A list that follows
 * the frontmost application takes a separate path there and in summary(), where its conditions and
 * match mode play no part.
 */
#include "Marbletab/Models/SmartList.h"

#include "Marbletab/Models/ClipboardItem.h"
#include "Marbletab/Utilities/TextUtilities.h"

#include <nlohmann/json.hpp>

namespace {
constexpr QChar kSeparator(0x0001);
} // namespace

QString toString(SmartMatchMode mode)
{
    return mode == SmartMatchMode::any ? QStringLiteral("any") : QStringLiteral("all");
}

template <>
std::optional<SmartMatchMode> fromString<SmartMatchMode>(QStringView text)
{
    return enumFromString(text, std::array{SmartMatchMode::all, SmartMatchMode::any});
}

void to_json(nlohmann::json& json, SmartMatchMode mode)
{
    json = toString(mode).toStdString();
}

void from_json(const nlohmann::json& json, SmartMatchMode& mode)
{
    // Testing is_string() first keeps get<std::string>() from throwing its own type error, so a
    // number and an unknown word both end in the same exception below.
    const auto parsed = json.is_string() ? fromString<SmartMatchMode>(QString::fromStdString(json.get<std::string>()))
                                         : std::nullopt;
    if (!parsed)
        throw nlohmann::json::other_error::create(501, "invalid SmartMatchMode", &json);
    // Reached only after a successful parse, so on failure the caller's `mode` keeps its old
    // value.
    mode = *parsed;
}

SmartList::SmartList(QString name, const QList<SmartCriterion>& criteria, SmartMatchMode matchMode, QString icon,
                     QString color, bool followsFrontmostApp, bool isSystem, qint64 sortIndex)
    : SmartList()
{
    // Fields not set here, such as the id and the creation time, keep what the delegated default
    // constructor gave them.
    setName(std::move(name));
    setIcon(std::move(icon));
    setColor(std::move(color));
    setSortIndex(sortIndex);
    setFollowsFrontmostApp(followsFrontmostApp);
    setIsSystem(isSystem);
    setMatchModeRaw(toString(matchMode));
    setCriteria(criteria);
}

SmartMatchMode SmartList::matchMode() const
{
    return matchModeRaw() == u"any" ? SmartMatchMode::any : SmartMatchMode::all;
}

QString SmartList::encode(const SmartCriterion& criterion)
{
    // The value goes last and is not escaped: decode() splits at the first two separators only, so
    // a value may itself contain U+0001 and still come back whole.
    return toString(criterion.field) + kSeparator + toString(criterion.op) + kSeparator + criterion.value;
}

std::optional<SmartCriterion> SmartList::decode(QStringView entry)
{
    // With separators at 4 and 7, the field is units 0 to 3, the operator is the 7 - 4 - 1 = 2
    // units from 5, and the value starts at 8. If the second separator ends the entry, the value
    // is empty and the entry still decodes.
    const qsizetype first = entry.indexOf(kSeparator);
    if (first < 0)
        return std::nullopt;
    const qsizetype second = entry.indexOf(kSeparator, first + 1);
    if (second < 0)
        return std::nullopt;
    const auto field = fromString<CriterionField>(entry.first(first));
    const auto op = fromString<CriterionOp>(entry.sliced(first + 1, second - first - 1));
    // An unknown field or operator rejects the whole entry, because a condition cannot be
    // evaluated with half of it missing.
    if (!field || !op)
        return std::nullopt;
    return SmartCriterion{*field, *op, entry.sliced(second + 1).toString()};
}

QList<SmartCriterion> SmartList::criteria() const
{
    // Matching a history decodes the same entries once per item; reuse them while the stored
    // list is the same.
    const QStringList raw = criteriaRaw();
    // Compares the buffer address rather than the texts, which costs the same for a list of any
    // length. Empty lists are left out because different empty lists can share one address;
    // decoding them again costs nothing.
    if (raw.constData() == decodedFrom_.constData() && raw.size() == decodedFrom_.size() && !raw.isEmpty())
        return decoded_;
    QList<SmartCriterion> result;
    for (const QString& entry : raw) {
        if (auto criterion = decode(entry))
            result.append(std::move(*criterion));
    }
    // The two caches are written together, since decoded_ is only meaningful for the list held in
    // decodedFrom_. This happens inside a const method, so calls on one object must not overlap.
    decodedFrom_ = raw;
    decoded_ = result;
    return result;
}

void SmartList::setCriteria(const QList<SmartCriterion>& criteria)
{
    // Replaces the stored list as a whole. Malformed entries that criteria() skipped are therefore
    // lost when its result is edited and passed back here. The cache needs no reset: the new list
    // has a buffer of its own, so the address test in criteria() fails on the next read.
    QStringList entries;
    entries.reserve(criteria.size());
    for (const SmartCriterion& criterion : criteria)
        entries.append(encode(criterion));
    setCriteriaRaw(entries);
}

namespace {
template <typename Evaluate>
bool matchCriteria(const SmartList& list, const ClipboardItem& item, const std::optional<QString>& frontmostApp,
                   Evaluate evaluate)
{
    if (list.followsFrontmostApp()) {
        // With no known frontmost application nothing matches, not even items that lack a source
        // application.
        if (!frontmostApp || frontmostApp->isEmpty())
            return false;
        const auto source = item.sourceApp();
        return source && nfcEquals(*source, *frontmostApp);
    }
    // Entries that fail to decode are already gone here, so a list with only malformed entries
    // behaves like one without conditions.
    const QList<SmartCriterion> conditions = list.criteria();
    if (list.matchMode() == SmartMatchMode::any) {
        for (const SmartCriterion& criterion : conditions) {
            if (evaluate(criterion))
                return true;
        }
        // No condition held. This is also the answer for an empty list in "any" mode, while an
        // empty list in "all" mode reaches the true below.
        return false;
    }
    for (const SmartCriterion& criterion : conditions) {
        if (!evaluate(criterion))
            return false;
    }
    return true;
}
} // namespace

bool SmartList::matches(const ClipboardItem& item, const std::optional<QString>& frontmostApp) const
{
    // Date conditions read the clock and calendar themselves, each time.
    return matchCriteria(*this, item, frontmostApp,
                         [&](const SmartCriterion& criterion) { return criterion.evaluate(item); });
}

bool SmartList::matches(const ClipboardItem& item, const std::optional<QString>& frontmostApp, const QDateTime& now,
                        const Calendar& calendar) const
{
    // Every condition sees the same `now` and `calendar`, so a run over many items cannot change
    // its answer halfway because midnight passed.
    return matchCriteria(*this, item, frontmostApp, [&](const SmartCriterion& criterion) {
        return criterion.evaluate(item, now, calendar);
    });
}

QString SmartList::summary() const
{
    if (followsFrontmostApp())
        return QStringLiteral("Items from the current app");
    const QList<SmartCriterion> conditions = criteria();
    const bool any = matchMode() == SmartMatchMode::any;
    // These texts agree with what matchCriteria() answers for an empty list: nothing in "any"
    // mode, everything in "all" mode.
    if (conditions.isEmpty())
        return any ? QStringLiteral("No items") : QStringLiteral("All items");
    QStringList parts;
    for (const SmartCriterion& criterion : conditions)
        parts.append(criterion.summary());
    return (any ? QStringLiteral("Any of: ") : QStringLiteral("All of: ")) + parts.join(QStringLiteral(" · "));
}
