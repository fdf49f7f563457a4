/*
 * Keeps the settings in a map in memory and mirrors the whole map to one JSON file. Typed reads
 * look only at the map; set() and removeObject() change it first and then have save() write it
 * out, while load() fills it at construction and on reload(). toJson and fromJson translate
 * between the two forms, and set() also runs each value through both, so a value has the same type
 * before and after a restart. valueChanged is emitted once the map already holds the new state.
 */
#include "Platform/UserDefaults.h"

#include "Platform/AtomicFileWriter.h"
#include "Platform/Logging.h"
#include "Platform/Paths.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <nlohmann/json.hpp>

#include <limits>

TOVAN_LOGGING_CATEGORY(lcDefaults, "UserDefaults")

namespace platform {
namespace {
using json = nlohmann::json;

const char* const kBytesTag = "$bytes";
const char* const kDateTag = "$date";

json toJson(const QVariant& value)
{
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Char:
        return value.toLongLong();
    case QMetaType::ULongLong:
    case QMetaType::ULong:
        return value.toULongLong();
    case QMetaType::Double:
    case QMetaType::Float:
        return value.toDouble();
    case QMetaType::QByteArray:
        return json{{kBytesTag, value.toByteArray().toBase64().toStdString()}};
    case QMetaType::QDateTime:
        // The instant is kept but not the time zone: 12:00 at UTC+2 is stored as 10:00Z and comes
        // back in UTC.
        return json{{kDateTag, value.toDateTime().toUTC().toString(Qt::ISODateWithMs).toStdString()}};
    case QMetaType::QStringList:
    case QMetaType::QVariantList: {
        json array = json::array();
        // toList() also accepts a QStringList, so a string list comes back from fromJson as a
        // QVariantList, the type stringArray() checks for.
        for (const QVariant& element : value.toList())
            array.push_back(toJson(element));
        return array;
    }
    case QMetaType::QVariantMap: {
        json object = json::object();
        const QVariantMap map = value.toMap();
        for (auto it = map.begin(); it != map.end(); ++it)
            object[it.key().toStdString()] = toJson(it.value());
        return object;
    }
    // A type without a case above is stored as its string form, which is empty when Qt has no
    // conversion for it.
    default:
        return value.toString().toStdString();
    }
}

// Recurses once per level of nesting; load() checks the nesting first, which bounds the depth here
// to maxNesting.
QVariant fromJson(const json& value)
{
    switch (value.type()) {
    case json::value_t::boolean:
        return value.get<bool>();
    case json::value_t::number_integer:
        return QVariant::fromValue<qint64>(value.get<qint64>());
    case json::value_t::number_unsigned: {
        // The parser reads every non-negative integer as unsigned; keep it signed when it fits.
        const quint64 number = value.get<quint64>();
        if (number <= quint64(std::numeric_limits<qint64>::max()))
            return QVariant::fromValue<qint64>(qint64(number));
        return QVariant::fromValue<qulonglong>(number);
    }
    case json::value_t::number_float:
        return value.get<double>();
    case json::value_t::string:
        return QString::fromStdString(value.get<std::string>());
    case json::value_t::array: {
        QVariantList list;
        for (const json& element : value)
            list.append(fromJson(element));
        return list;
    }
    case json::value_t::object: {
        // Only an object whose single member is the tag, with a string value, is decoded:
        // {"$bytes": "AQI="} gives the two bytes 1 and 2, while the same object with a second
        // member stays a map.
        if (value.size() == 1 && value.contains(kBytesTag) && value[kBytesTag].is_string())
            return QByteArray::fromBase64(QByteArray::fromStdString(value[kBytesTag].get<std::string>()));
        if (value.size() == 1 && value.contains(kDateTag) && value[kDateTag].is_string())
            return QDateTime::fromString(QString::fromStdString(value[kDateTag].get<std::string>()), Qt::ISODateWithMs);
        QVariantMap map;
        for (auto it = value.begin(); it != value.end(); ++it)
            map.insert(QString::fromStdString(it.key()), fromJson(it.value()));
        return map;
    }
    // JSON null becomes an invalid QVariant.
    default:
        return {};
    }
}

// Covers the number types fromJson produces. Bool is left out, so integer() gives 0 for a stored
// true.
bool isNumber(const QVariant& value)
{
    const int id = value.metaType().id();
    return id == QMetaType::LongLong || id == QMetaType::ULongLong || id == QMetaType::Int
        || id == QMetaType::Double;
}

// Whether arrays and objects nest deeper than `limit` anywhere in the text. Checked before
// parsing: reading a deeply nested document recurses once per level and would overflow the stack.
bool nestsDeeperThan(const QByteArray& text, int limit)
{
    // Counts open brackets outside strings: {"a":[1]} reaches depth 2, so a limit of 1 is exceeded
    // at the '['. The escaped flag keeps \" from ending a string early. On malformed text the
    // depth may drop below zero, but the parser stops at such an unmatched bracket anyway.
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit)
                return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}
} // namespace

UserDefaults& UserDefaults::standard()
{
    // Never deleted, so it stays usable while other static objects are destroyed at exit.
    static auto* domain = new UserDefaults(Paths::settingsFile());
    return *domain;
}

UserDefaults::UserDefaults(QString filePath, QObject* parent)
    : QObject(parent)
    , filePath_(std::move(filePath))
{
    load();
}

void UserDefaults::load()
{
    // Cleared first, so that each early return below leaves an empty domain and no path from an
    // earlier load.
    values_.clear();
    quarantined_.reset();
    QFile file(filePath_);
    if (!file.exists())
        return;
    QByteArray bytes;
    // One byte past the bound is enough to know a file is too large, however large it is.
    if (file.open(QIODevice::ReadOnly))
        bytes = file.read(maxFileBytes + 1);
    // A blank file is an empty domain, not a damaged one. A file that cannot be opened gives no
    // bytes either, but its error is set, so it goes on to the set-aside step.
    if (bytes.trimmed().isEmpty() && file.error() == QFileDevice::NoError)
        return;
    if (bytes.size() <= maxFileBytes && !nestsDeeperThan(bytes, maxNesting)) {
        // The last argument turns exceptions off: bad text gives a discarded value, which is not
        // an object. Valid JSON with another top level, such as [1], is set aside in the same way.
        const json document = json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
        if (document.is_object()) {
            values_ = fromJson(document).toMap();
            return;
        }
    }
    // Keep the unreadable file for the user instead of overwriting it with an empty domain.
    const QString aside = filePath_ + QStringLiteral(".corrupt-")
        + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddTHHmmss"));
    if (QFile::rename(filePath_, aside))
        quarantined_ = aside;
    qCWarning(lcDefaults).noquote() << "Settings file" << filePath_ << "is unreadable; kept as" << aside;
}

// The result tells set() what to do: refused means the map must be rolled back, while failed
// leaves the change in the map. Since the whole map is written each time, the next successful save
// carries that change too.
UserDefaults::SaveResult UserDefaults::save()
{
    const QByteArray text = QByteArray::fromStdString(toJson(values_).dump(2));
    // Checked as load() checks, so that no write leaves a file the next launch sets aside.
    if (text.size() > maxFileBytes || nestsDeeperThan(text, maxNesting))
        return SaveResult::refused;
    const QFileInfo info(filePath_);
    if (!Paths::ensurePrivateDirectory(info.absolutePath())) {
        qCWarning(lcDefaults).noquote() << "Cannot use settings folder" << info.absolutePath();
        return SaveResult::failed;
    }
    if (const auto error = AtomicFileWriter::write(filePath_, text)) {
        qCWarning(lcDefaults).noquote() << "Cannot write settings:" << *error;
        Q_EMIT writeFailed(*error);
        return SaveResult::failed;
    }
    return SaveResult::saved;
}

void UserDefaults::reload()
{
    // The first loop finds changed and removed keys, the second new ones: from {a:1, b:2} to {a:1,
    // c:3} it reports b, then c. The signals wait until both loops are done, because a slot may
    // change values_ and disturb the iteration.
    const QVariantMap before = values_;
    load();
    QStringList changed;
    for (auto it = before.begin(); it != before.end(); ++it)
        if (values_.value(it.key()) != it.value())
            changed << it.key();
    for (auto it = values_.begin(); it != values_.end(); ++it)
        if (!before.contains(it.key()))
            changed << it.key();
    for (const QString& key : changed)
        Q_EMIT valueChanged(key);
}

bool UserDefaults::contains(const QString& key) const
{
    return values_.contains(key);
}

QVariant UserDefaults::object(const QString& key) const
{
    return values_.value(key);
}

QStringList UserDefaults::keys() const
{
    return values_.keys();
}

bool UserDefaults::boolValue(const QString& key) const
{
    // A stored number 1 or string "true" also gives false; storedBool() tells such a value or an
    // absent key from a real false.
    return storedBool(key).value_or(false);
}

qint64 UserDefaults::integer(const QString& key) const
{
    const QVariant value = values_.value(key);
    // The cast drops the fraction towards zero: 2.9 gives 2 and -2.9 gives -2.
    if (value.metaType().id() == QMetaType::Double)
        return qint64(value.toDouble());
    return isNumber(value) ? value.toLongLong() : 0;
}

double UserDefaults::doubleValue(const QString& key) const
{
    const QVariant value = values_.value(key);
    return isNumber(value) ? value.toDouble() : 0.0;
}

std::optional<bool> UserDefaults::storedBool(const QString& key) const
{
    const QVariant value = values_.value(key);
    if (value.metaType().id() != QMetaType::Bool)
        return std::nullopt;
    return value.toBool();
}

std::optional<QString> UserDefaults::string(const QString& key) const
{
    const QVariant value = values_.value(key);
    if (value.metaType().id() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

std::optional<QByteArray> UserDefaults::data(const QString& key) const
{
    const QVariant value = values_.value(key);
    if (value.metaType().id() != QMetaType::QByteArray)
        return std::nullopt;
    return value.toByteArray();
}

std::optional<QStringList> UserDefaults::stringArray(const QString& key) const
{
    const QVariant value = values_.value(key);
    if (value.metaType().id() != QMetaType::QVariantList)
        return std::nullopt;
    QStringList strings;
    for (const QVariant& element : value.toList()) {
        // One element of another type voids the whole list: ["a", 1] gives nullopt, while an empty
        // array gives an empty list.
        if (element.metaType().id() != QMetaType::QString)
            return std::nullopt;
        strings << element.toString();
    }
    return strings;
}

void UserDefaults::set(const QString& key, const QVariant& value)
{
    if (!value.isValid()) {
        removeObject(key);
        return;
    }
    // Normalise to the types a reload gives back, so reads do not depend on the write path.
    const QVariant stored = fromJson(toJson(value));
    const QVariant previous = values_.value(key);
    // QVariant compares numbers across types, so integer 1 equals double 1.0; comparing the types
    // as well lets a change from one to the other be stored. Setting an identical value writes
    // nothing and emits nothing.
    if (previous == stored && previous.metaType() == stored.metaType())
        return;
    // save() serialises values_, so the new value has to go in before it is known whether the file
    // would be accepted. On refusal the old value returns, or the key goes again if it had none.
    values_.insert(key, stored);
    if (save() == SaveResult::refused) {
        if (previous.isValid())
            values_.insert(key, previous);
        else
            values_.remove(key);
        qCWarning(lcDefaults).noquote() << "Not storing" << key << ": the settings file would be too large to read back";
        Q_EMIT writeRefused(key);
        return;
    }
    // Also reached when the write failed, since readers already get the new value from memory.
    Q_EMIT valueChanged(key);
}

void UserDefaults::removeObject(const QString& key)
{
    if (values_.remove(key) == 0)
        return;
    // The result is not needed: the key is gone from memory either way, and listeners are told so.
    save();
    Q_EMIT valueChanged(key);
}

} // namespace platform
