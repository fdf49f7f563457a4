/*
 * Turns Qt values into JSON and back, with strict checks on the way in. The readers test the JSON
 * type before they take a value out, and report a mismatch through fail(), which throws, so a
 * reader that returns has a usable value. Paths grow through member() and element() as reading
 * descends, which lets an error name the exact place. Numeric dates pass through
 * referenceSeconds() and its inverse, so both directions share one offset.
 */
#include "Marbletab/Utilities/JSONCoding.h"

#include "Platform/ObjectStore/FieldValue.h"

#include <QRegularExpression>
#include <QTimeZone>

#include <cmath>
#include <limits>
#include <string_view>

namespace {

// The writer's form ("2024-05-01T22:00:00Z"), optionally with a fraction of a second or a
// numeric offset. A date without a zone would be read in local time, so it is refused.
const QRegularExpression& isoDatePattern()
{
    // This checks the shape alone: month 13 matches here and is refused later, when QDateTime
    // yields an invalid date.
    static const QRegularExpression pattern(QStringLiteral(
        R"(^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}(\.\d{1,9})?(Z|[+-]\d{2}:\d{2})$)"));
    return pattern;
}

// About 3 million years either side of 2001: far beyond any real date, well inside QDateTime.
constexpr double maxReferenceSeconds = 1e14;

} // namespace

std::string JSONCoding::uuidText(const QUuid& uuid)
{
    return platform::uuidText(uuid).toStdString();
}

std::string JSONCoding::dateValueText(const QDateTime& date)
{
    // Converting to UTC first is what makes the text end in "Z". Fractions are dropped, so
    // 22:00:00.900 is written as 22:00:00.
    return date.toUTC().toString(Qt::ISODate).toStdString();
}

JSONCoding::OrderedJson JSONCoding::date(const QDateTime& date, JSONDateForm form)
{
    if (form == JSONDateForm::iso8601)
        return dateValueText(date);
    return number(referenceSeconds(date));
}

JSONCoding::OrderedJson JSONCoding::number(double value)
{
    constexpr double integerLimit = 9007199254740992.0; // 2^53: every whole double below is exact
    // The tests come before the cast because converting NaN, infinity or a too large double to an
    // integer is undefined. 2^53 itself fails the last test and stays a double, as does 0.5.
    if (std::isfinite(value) && std::trunc(value) == value && std::fabs(value) < integerLimit)
        return std::int64_t(value);
    return value;
}

JSONCoding::OrderedJson JSONCoding::stringArray(const QStringList& list)
{
    OrderedJson array = OrderedJson::array();
    for (const QString& text : list)
        array.push_back(text.toStdString());
    return array;
}

JSONCoding::OrderedJson JSONCoding::uuidArray(const QList<QUuid>& list)
{
    OrderedJson array = OrderedJson::array();
    for (const QUuid& uuid : list)
        array.push_back(uuidText(uuid));
    return array;
}

QByteArray JSONCoding::dump(const OrderedJson& value, bool pretty)
{
    const std::string text = value.dump(pretty ? 2 : -1, ' ', false, nlohmann::json::error_handler_t::replace);
    return QByteArray(text.data(), qsizetype(text.size()));
}

double JSONCoding::referenceSeconds(const QDateTime& date)
{
    // Milliseconds survive as a fraction: 978307200500 ms since the Unix epoch becomes 0.5.
    return double(date.toMSecsSinceEpoch()) / 1000.0 - double(referenceDateOffset);
}

std::optional<QDateTime> JSONCoding::dateFromReferenceSeconds(double seconds)
{
    // NaN would slip through the size comparison, hence the separate finite test. The bound also
    // keeps the multiplication below near 1e17, well within 64 bits, so llround cannot overflow.
    if (!std::isfinite(seconds) || std::fabs(seconds) > maxReferenceSeconds)
        return std::nullopt;
    const auto msecs = qint64(std::llround((seconds + double(referenceDateOffset)) * 1000.0));
    return QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC);
}

JSONCoding::Json JSONCoding::parse(const QByteArray& bytes)
{
    // parse_error derives from the general exception, so it must be caught first. Byte positions
    // count from 1: the five bytes {"a": stop the parser at byte 6, which is reported as a
    // document that ends too early. For other syntax errors the text after the first " - " is
    // kept, which drops the library's own prefix.
    try {
        return Json::parse(bytes.constBegin(), bytes.constEnd());
    } catch (const nlohmann::json::parse_error& error) {
        // The parser reports the byte it stopped at; past the last one means the text ran out.
        if (error.byte > std::size_t(bytes.size()))
            fail({}, "the document is not complete JSON (it ends too early)");
        const std::string_view what = error.what();
        const auto detail = what.find(" - ");
        fail({}, "the document is not valid JSON (byte " + std::to_string(error.byte)
                 + (detail == std::string_view::npos ? std::string() : ": " + std::string(what.substr(detail + 3)))
                 + ")");
    } catch (const nlohmann::json::exception& error) {
        // Numbers beyond the range of a double ("number overflow") end up here.
        fail({}, std::string("the document is not readable JSON: ") + error.what());
    }
}

std::string JSONCoding::member(const std::string& path, const char* key)
{
    // Keys taken from the data (application names, hours) may be of any length.
    std::string name(key);
    if (name.size() > 64)
        name = name.substr(0, 64) + "…";
    // At the root the path is empty and the key stands alone; below "items[3]" the key "useCount"
    // gives "items[3].useCount".
    return path.empty() ? name : path + "." + name;
}

std::string JSONCoding::element(const std::string& path, std::size_t index)
{
    return path + "[" + std::to_string(index) + "]";
}

const char* JSONCoding::typeName(const Json& value)
{
    // The names carry their article because failType() puts them straight after "found". They
    // follow the parsed type, so 1.0 counts as a number with a fraction.
    switch (value.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::object: return "an object";
    case Json::value_t::array: return "an array";
    case Json::value_t::string: return "a string";
    case Json::value_t::boolean: return "a Boolean";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned: return "an integer";
    case Json::value_t::number_float: return "a number with a fraction";
    case Json::value_t::binary:
    case Json::value_t::discarded: break;
    }
    return "an unreadable value";
}

void JSONCoding::fail(const std::string& path, const std::string& reason)
{
    throw JSONDecodingError(path, reason);
}

void JSONCoding::failType(const std::string& path, const char* expected, const Json& found)
{
    fail(path, std::string("expected ") + expected + ", found " + typeName(found));
}

const JSONCoding::Json& JSONCoding::object(const Json& value, const std::string& path)
{
    // The same reference is handed back, not a copy, so the result lives no longer than the value
    // passed in.
    if (!value.is_object())
        failType(path, "an object", value);
    return value;
}

const JSONCoding::Json& JSONCoding::array(const Json& value, const std::string& path)
{
    if (!value.is_array())
        failType(path, "an array", value);
    return value;
}

// object_ is declared before path_, so the check still sees the full path before it is moved from.
// The reader holds a reference to the JSON value, which must outlive it.
JSONCoding::ObjectReader::ObjectReader(const Json& value, std::string path)
    : object_(object(value, path))
    , path_(std::move(path))
{
}

const JSONCoding::Json* JSONCoding::optionalMember(const Json& object, const char* key)
{
    const auto found = object.find(key);
    if (found == object.end() || found->is_null())
        return nullptr;
    return &*found;
}

const JSONCoding::Json& JSONCoding::requiredMember(const Json& object, const char* key, const std::string& path)
{
    // Missing and null are told apart here for the error text, whereas optionalMember() treats
    // them alike.
    const auto found = object.find(key);
    if (found == object.end())
        fail(member(path, key), "required key is missing");
    if (found->is_null())
        fail(member(path, key), "required key is null");
    return *found;
}

QString JSONCoding::readString(const Json& value, const std::string& path)
{
    if (!value.is_string())
        failType(path, "a string", value);
    return QString::fromStdString(value.get_ref<const std::string&>());
}

qint64 JSONCoding::readInteger(const Json& value, const std::string& path)
{
    // The parser stores non-negative integers as unsigned, and is_number_integer() is true for
    // those too, so this case must come first. Otherwise 9223372036854775808, one above the signed
    // maximum, would wrap to a negative number instead of failing.
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        if (number > std::uint64_t(std::numeric_limits<qint64>::max()))
            fail(path, "integer " + std::to_string(number) + " is out of the 64-bit range");
        return qint64(number);
    }
    if (value.is_number_integer())
        return value.get<std::int64_t>();
    failType(path, "an integer", value);
}

double JSONCoding::readNumber(const Json& value, const std::string& path)
{
    if (!value.is_number())
        failType(path, "a number", value);
    // Integers are accepted too; beyond 2^53 they may be rounded to the nearest double.
    return value.get<double>();
}

bool JSONCoding::readBool(const Json& value, const std::string& path)
{
    if (!value.is_boolean())
        failType(path, "a Boolean", value);
    return value.get<bool>();
}

QUuid JSONCoding::readUUID(const Json& value, const std::string& path)
{
    if (!value.is_string())
        failType(path, "a UUID string", value);
    const auto& text = value.get_ref<const std::string&>();
    // QUuid also takes braces; the canonical form is exactly 36 characters without them.
    const QUuid uuid = text.size() == 36 ? QUuid::fromString(QLatin1StringView(text.data(), qsizetype(text.size())))
                                         : QUuid();
    // QUuid gives a null UUID both for bad text and for the valid all-zero one, so the text itself
    // decides which it was.
    if (uuid.isNull() && text != "00000000-0000-0000-0000-000000000000")
        fail(path, "\"" + text.substr(0, 64) + "\" is not a UUID");
    return uuid;
}

QDateTime JSONCoding::readDate(const Json& value, const std::string& path, JSONDateForm form)
{
    if (form == JSONDateForm::referenceSeconds) {
        if (!value.is_number())
            failType(path, "a date as seconds since 2001-01-01", value);
        const auto date = dateFromReferenceSeconds(value.get<double>());
        if (!date)
            fail(path, "date is out of range");
        return *date;
    }
    if (!value.is_string())
        failType(path, "an ISO-8601 date string", value);
    const QString text = QString::fromStdString(value.get_ref<const std::string&>());
    QDateTime date;
    // A text that does not match leaves the date invalid, so a wrong shape and an impossible day
    // end in the same failure below.
    if (isoDatePattern().match(text).hasMatch())
        date = QDateTime::fromString(text, Qt::ISODate);
    if (!date.isValid())
        fail(path, "\"" + text.left(64).toStdString() + "\" is not an ISO-8601 date like 2024-05-01T22:00:00Z");
    // An offset is folded in: 22:00:00+02:00 is returned as 20:00:00 UTC.
    return date.toUTC();
}

QByteArray JSONCoding::readBase64(const Json& value, const std::string& path)
{
    if (!value.is_string())
        failType(path, "a base64 string", value);
    const auto& text = value.get_ref<const std::string&>();
    // The array borrows the string's bytes without copying; that holds because the JSON value
    // outlives this call and the decoder writes to an array of its own.
    const QByteArray encoded = QByteArray::fromRawData(text.data(), qsizetype(text.size()));
    // Padding is required; the decoder alone would take unpadded text.
    auto decoded = encoded.size() % 4 == 0
        ? QByteArray::fromBase64Encoding(encoded, QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors)
        : QByteArray::FromBase64Result{ {}, QByteArray::Base64DecodingStatus::IllegalInputLength };
    // "QQ==" decodes to one byte, while "QQ" already failed on its length. Empty text passes and
    // gives an empty array.
    if (!decoded)
        fail(path, "text is not valid base64");
    return std::move(decoded.decoded);
}

QStringList JSONCoding::readStringArray(const Json& value, const std::string& path)
{
    // readArray() extends the path by the index, so a wrong third element is reported at "[2]",
    // and the exception discards the strings read before it.
    return readArray<QString>(value, path, readString);
}

QList<QUuid> JSONCoding::readUUIDArray(const Json& value, const std::string& path)
{
    return readArray<QUuid>(value, path, readUUID);
}
