/*
 * Turns a stored QVariant into a value of the setting's declared type, or into its default. read()
 * checks type and range and ends in fallback() whenever a check fails; the typed handles build on
 * both, and write() stores a value in the type read() expects.
 */
#include "Marbletab/Utilities/SettingsKey.h"

#include "Platform/UserDefaults.h"

namespace {

// Any width or signedness counts, but a bool or a numeric string does not.
bool isInteger(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

} // namespace

QMetaType::Type Setting::metaType() const
{
    switch (type) {
    case Type::flag: return QMetaType::Bool;
    case Type::integer: return QMetaType::LongLong;
    case Type::real: return QMetaType::Double;
    case Type::text: return QMetaType::QString;
    case Type::bytes: return QMetaType::QByteArray;
    }
    return QMetaType::UnknownType;
}

QVariant Setting::fallback() const
{
    switch (type) {
    case Type::flag: return flagDefault;
    case Type::integer: return integerDefault;
    case Type::real: return realDefault;
    case Type::text: return QString::fromUtf8(textDefault);
    case Type::bytes: return QByteArray();
    }
    return {};
}

QVariant Setting::read(const platform::UserDefaults& defaults) const
{
    const QVariant stored = defaults.object(key());
    switch (type) {
    case Type::flag:
        if (stored.typeId() == QMetaType::Bool)
            return stored;
        break;
    case Type::integer:
        if (isInteger(stored)) {
            const qint64 value = stored.toLongLong();
            // Both ends are allowed: with the range 0 to 2, a stored 2 is kept and a stored 3
            // reads as the default. The result is a qint64 whatever integer type was stored.
            if (value >= range.min && value <= range.max)
                return value;
        }
        break;
    case Type::real:
        // A whole number stored as an integer, such as 600, reads as 600.0.
        if (stored.typeId() == QMetaType::Double || isInteger(stored))
            return stored.toDouble();
        break;
    case Type::text:
        if (stored.typeId() == QMetaType::QString)
            return stored;
        break;
    case Type::bytes:
        if (stored.typeId() == QMetaType::QByteArray)
            return stored;
        break;
    }
    return fallback();
}

// Makes no range check: an integer outside the setting's range is handed on as it is, and read()
// then answers with the default.
template <class T>
void SettingsKey<T>::write(platform::UserDefaults& defaults, const T& value) const
{
    defaults.set(key(), QVariant::fromValue(value));
}

// write() is defined only in this file, so each type the handles allow is instantiated here to
// match the header's extern declarations.
template struct SettingsKey<bool>;
template struct SettingsKey<qint64>;
template struct SettingsKey<double>;
template struct SettingsKey<QString>;
template struct SettingsKey<QByteArray>;
