#include "Marbletab/Models/ClipboardStatistics.h"

#include <QRegularExpression>

#include <limits>

namespace {

using C = JSONCoding;
using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

ContentType readContentType(const Json& value, const std::string& path)
{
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
    C::array(value, path);
    if (value.size() % 2 != 0)
        C::fail(path, "flat array ends on a key without its count");
    QMap<Key, qint64> map;
    for (std::size_t index = 0; index < value.size(); index += 2) {
        Key key = readKey(value[index], C::element(path, index));
        map.insert(key, C::readInteger(value[index + 1], C::element(path, index + 1)));
    }
    return map;
}

int readHour(const std::string& name, const std::string& path)
{
    static const QRegularExpression decimal(QStringLiteral("^[+-]?[0-9]{1,10}$"));
    const QString text = QString::fromStdString(name);
    bool ok = false;
    const qlonglong hour = decimal.match(text).hasMatch() ? text.toLongLong(&ok) : 0;
    if (!ok || hour < std::numeric_limits<int>::min() || hour > std::numeric_limits<int>::max())
        C::fail(path, "member name \"" + name.substr(0, 64) + "\" is not a decimal hour");
    return int(hour);
}

} // namespace

OrderedJson ClipboardStatistics::toJSON(JSONDateForm dates) const
{
    OrderedJson object = OrderedJson::object();
    object["averageContentLength"] = C::number(averageContentLength);

    OrderedJson daily = OrderedJson::array();
    for (auto it = dailyHistory.cbegin(); it != dailyHistory.cend(); ++it) {
        daily.push_back(C::date(it.key(), dates));
        daily.push_back(it.value());
    }
    object["dailyHistory"] = std::move(daily);

    OrderedJson hourly = OrderedJson::object();
    for (auto it = hourlyDistribution.cbegin(); it != hourlyDistribution.cend(); ++it)
        hourly[std::to_string(it.key())] = it.value();
    object["hourlyDistribution"] = std::move(hourly);

    object["longestContent"] = longestContent;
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
    const auto& object = C::object(value, path);
    const auto at = [&](const char* key) { return C::member(path, key); };
    const auto required = [&](const char* key) -> const Json& { return C::requiredMember(object, key, path); };
    const auto integer = [&](const char* key) { return C::readInteger(required(key), at(key)); };

    ClipboardStatistics statistics;
    statistics.totalClipboards = integer("totalClipboards");
    statistics.todayClipboards = integer("todayClipboards");
    statistics.thisWeekClipboards = integer("thisWeekClipboards");
    statistics.thisMonthClipboards = integer("thisMonthClipboards");
    if (const auto* member = C::optionalMember(object, "mostCopiedType"))
        statistics.mostCopiedType = readContentType(*member, at("mostCopiedType"));
    statistics.typeDistribution = readFlatMap<ContentType>(required("typeDistribution"), at("typeDistribution"),
                                                           readContentType);

    const std::string hourlyPath = at("hourlyDistribution");
    const auto& hourly = C::object(required("hourlyDistribution"), hourlyPath);
    for (auto it = hourly.cbegin(); it != hourly.cend(); ++it) {
        const std::string memberPath = C::member(hourlyPath, it.key().c_str());
        statistics.hourlyDistribution.insert(readHour(it.key(), memberPath), C::readInteger(it.value(), memberPath));
    }

    statistics.dailyHistory = readFlatMap<QDateTime>(
        required("dailyHistory"), at("dailyHistory"),
        [dates](const Json& day, const std::string& dayPath) { return C::readDate(day, dayPath, dates); });
    statistics.averageContentLength = C::readNumber(required("averageContentLength"), at("averageContentLength"));
    statistics.longestContent = integer("longestContent");
    statistics.shortestContent = integer("shortestContent");

    const std::string appsPath = at("mostUsedApps");
    const auto& apps = C::object(required("mostUsedApps"), appsPath);
    for (auto it = apps.cbegin(); it != apps.cend(); ++it) {
        statistics.mostUsedApps.insert(QString::fromStdString(it.key()),
                                       C::readInteger(it.value(), C::member(appsPath, it.key().c_str())));
    }

    statistics.searchCount = integer("searchCount");
    statistics.pasteCount = integer("pasteCount");
    return statistics;
}

QByteArray ClipboardStatistics::encodeForSettings() const
{
    return C::dump(toJSON(JSONDateForm::referenceSeconds), false);
}

DecodeResult<ClipboardStatistics> ClipboardStatistics::decodeFromSettings(const QByteArray& bytes)
{
    return C::decodeDocument<ClipboardStatistics>(bytes, [](const Json& document) {
        return fromJSON(document, "statistics", JSONDateForm::referenceSeconds);
    });
}
