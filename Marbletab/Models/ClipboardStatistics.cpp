/*
 * Converts the usage statistics to and from JSON, with a pair of entry points that go through
 * bytes for the settings. The maps take two shapes: those keyed by date or content type become
 * flat arrays of alternating keys and counts, those keyed by hour or application name become
 * objects. The helpers at the top undo these shapes and report a bad value with its path. The date
 * form is a parameter of both toJSON and fromJSON, and a reader has to pass the one the writer
 * used.
 */
#include "Marbletab/Models/ClipboardStatistics.h"

#include "Marbletab/Utilities/JSONCoding.h"

#include <QRegularExpression>

#include <limits>
#include <type_traits>

namespace {

using C = JSONCoding;
using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

ContentType readContentType(const Json& value, const std::string& path)
{
    // An unknown name is an error here, with no fallback to plain text. The dereference at the end
    // relies on fail() not returning; the name is cut to 64 characters to keep the message short.
    const QString name = C::readString(value, path);
    const auto type = fromString<ContentType>(name);
    if (!type)
        C::fail(path, "\"" + name.left(64).toStdString() + "\" is not a content type");
    return *type;
}

// Pairs of a flat array [key, count, key, count, …], last pair of a repeated key winning.
template <class Key, class ReadKey>
QMap<Key, qint64> readFlatMap(const Json& value, const std::string& path, ReadKey&& readKey)
{
    // The shape is checked before the size, because size() also answers for other JSON values: 0
    // for null, 1 for a string or a number. The parity check then guarantees that `index + 1`
    // exists in the loop.
    C::array(value, path);
    if (value.size() % 2 != 0)
        C::fail(path, "flat array ends on a key without its count");
    QMap<Key, qint64> map;
    for (std::size_t index = 0; index < value.size(); index += 2) {
        Key key = readKey(value[index], C::element(path, index));
        // insert() replaces an earlier count: ["text", 3, "code", 1, "text", 5] gives text 5 and
        // code 1.
        map.insert(key, C::readInteger(value[index + 1], C::element(path, index + 1)));
    }
    return map;
}

int readHour(const std::string& name, const std::string& path)
{
    // Ten digits at most keep the number well inside 64 bits, so the range test below works on an
    // exact value: "2147483648" matches the pattern but is refused as too large for an int. Only
    // form and int range are checked, not 0 to 23. "07" and "7" are both hour 7.
    static const QRegularExpression decimal(QStringLiteral("^[+-]?[0-9]{1,10}$"));
    const QString text = QString::fromStdString(name);
    bool ok = false;
    const qlonglong hour = decimal.match(text).hasMatch() ? text.toLongLong(&ok) : 0;
    if (!ok || hour < std::numeric_limits<int>::min() || hour > std::numeric_limits<int>::max())
        C::fail(path, "member name \"" + name.substr(0, 64) + "\" is not a decimal hour");
    return int(hour);
}

// An object of counts: hours written in decimal, or application names.
template <class Key>
QMap<Key, qint64> readCountsByName(const Json& value, const std::string& path)
{
    QMap<Key, qint64> map;
    // The end iterator comes from `value`, so this loop depends on object() returning a reference
    // to that same value; iterators of two different JSON values must not be compared.
    for (auto it = C::object(value, path).cbegin(); it != value.cend(); ++it) {
        const std::string memberPath = C::member(path, it.key().c_str());
        // The branch is chosen at compile time because readHour's int could not serve as a QString
        // key.
        if constexpr (std::is_same_v<Key, int>)
            map.insert(readHour(it.key(), memberPath), C::readInteger(it.value(), memberPath));
        else
            map.insert(QString::fromStdString(it.key()), C::readInteger(it.value(), memberPath));
    }
    return map;
}

} // namespace

OrderedJson ClipboardStatistics::toJSON(JSONDateForm dates) const
{
    // Keys are inserted in sorted order, which ordered_json preserves; a new field belongs at its
    // sorted place.
    OrderedJson object = OrderedJson::object();
    object["averageContentLength"] = C::number(averageContentLength);

    OrderedJson daily = OrderedJson::array();
    // QMap iterates by ascending key, so the days come out oldest first, each date directly
    // followed by its count as readFlatMap expects.
    for (auto it = dailyHistory.cbegin(); it != dailyHistory.cend(); ++it) {
        daily.push_back(C::date(it.key(), dates));
        daily.push_back(it.value());
    }
    object["dailyHistory"] = std::move(daily);

    // Hours follow numeric order, not text order: "2" is written before "10".
    OrderedJson hourly = OrderedJson::object();
    for (auto it = hourlyDistribution.cbegin(); it != hourlyDistribution.cend(); ++it)
        hourly[std::to_string(it.key())] = it.value();
    object["hourlyDistribution"] = std::move(hourly);

    object["longestContent"] = longestContent;
    // Without a most copied type the key is left out, which the optional read in fromJSON accepts.
    if (mostCopiedType)
        object["mostCopiedType"] = toString(*mostCopiedType).toStdString();

    OrderedJson apps = OrderedJson::object();
    for (auto it = mostUsedApps.cbegin(); it != mostUsedApps.cend(); ++it)
        apps[it.key().toStdString()] = it.value();
    object["mostUsedApps"] = std::move(apps);

    object["pasteCount"] = pasteCount;
    object["searchCount"] = searchCount;
    object["shortestContent"] = shortestContent;
    object["thisMonthClipboards"] = thisMonthClipboards;
    object["thisWeekClipboards"] = thisWeekClipboards;
    object["todayClipboards"] = todayClipboards;
    object["totalClipboards"] = totalClipboards;

    OrderedJson types = OrderedJson::array();
    for (auto it = typeDistribution.cbegin(); it != typeDistribution.cend(); ++it) {
        types.push_back(toString(it.key()).toStdString());
        types.push_back(it.value());
    }
    object["typeDistribution"] = std::move(types);
    return object;
}

ClipboardStatistics ClipboardStatistics::fromJSON(const Json& value, const std::string& path, JSONDateForm dates)
{
    const C::ObjectReader r(value, path);
    ClipboardStatistics statistics;
    // The order of these reads decides which of several bad fields is reported first. Apart from
    // `mostCopiedType` the fields are required, and even that one fails if it holds an unknown
    // name.
    statistics.totalClipboards = r.integer("totalClipboards");
    statistics.todayClipboards = r.integer("todayClipboards");
    statistics.thisWeekClipboards = r.integer("thisWeekClipboards");
    statistics.thisMonthClipboards = r.integer("thisMonthClipboards");
    statistics.mostCopiedType = r.optional("mostCopiedType", readContentType);
    statistics.typeDistribution = r.value("typeDistribution", [](const Json& array, const std::string& arrayPath) {
        return readFlatMap<ContentType>(array, arrayPath, readContentType);
    });
    statistics.hourlyDistribution = r.value("hourlyDistribution", readCountsByName<int>);
    // The date form is captured down to the innermost reader, since readFlatMap passes its key
    // reader only a value and a path.
    statistics.dailyHistory = r.value("dailyHistory", [dates](const Json& array, const std::string& arrayPath) {
        return readFlatMap<QDateTime>(array, arrayPath, [dates](const Json& day, const std::string& dayPath) {
            return C::readDate(day, dayPath, dates);
        });
    });
    statistics.averageContentLength = r.number("averageContentLength");
    statistics.longestContent = r.integer("longestContent");
    statistics.shortestContent = r.integer("shortestContent");
    statistics.mostUsedApps = r.value("mostUsedApps", readCountsByName<QString>);
    statistics.searchCount = r.integer("searchCount");
    statistics.pasteCount = r.integer("pasteCount");
    return statistics;
}

QByteArray ClipboardStatistics::encodeForSettings() const
{
    // decodeFromSettings must name the same date form; changing it on one side alone would make
    // stored dates unreadable or wrong.
    return C::dump(toJSON(JSONDateForm::referenceSeconds), false);
}

DecodeResult<ClipboardStatistics> ClipboardStatistics::decodeFromSettings(const QByteArray& bytes)
{
    return C::decodeDocument<ClipboardStatistics>(bytes, [](const Json& document) {
        // "statistics" is the root of the paths in error messages, not a key looked up in the
        // document.
        return fromJSON(document, "statistics", JSONDateForm::referenceSeconds);
    });
}
