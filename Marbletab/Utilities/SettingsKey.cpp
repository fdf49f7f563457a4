#include "Marbletab/Utilities/SettingsKey.h"

#include "Platform/UserDefaults.h"

#include <QVariant>

namespace {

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

template <class T>
T SettingsKey<T>::fallback() const
{
    if constexpr (std::is_same_v<T, QString>)
        return QString::fromUtf8(defaultValue ? defaultValue : "");
    else if constexpr (std::is_same_v<T, QByteArray>)
        return QByteArray(defaultValue ? defaultValue : "");
    else
        return defaultValue;
}

template <class T>
T SettingsKey<T>::read(const platform::UserDefaults& defaults) const
{
    const QVariant stored = defaults.object(key());
    if constexpr (std::is_same_v<T, bool>) {
        if (stored.typeId() == QMetaType::Bool)
            return stored.toBool();
    } else if constexpr (std::is_same_v<T, qint64>) {
        if (isInteger(stored))
            return stored.toLongLong();
    } else if constexpr (std::is_same_v<T, double>) {
        if (stored.typeId() == QMetaType::Double || isInteger(stored))
            return stored.toDouble();
    } else if constexpr (std::is_same_v<T, QString>) {
        if (stored.typeId() == QMetaType::QString)
            return stored.toString();
    } else {
        if (stored.typeId() == QMetaType::QByteArray)
            return stored.toByteArray();
    }
    return fallback();
}

template <class T>
void SettingsKey<T>::write(platform::UserDefaults& defaults, const T& value) const
{
    defaults.set(key(), QVariant::fromValue(value));
}

template struct SettingsKey<bool>;
template struct SettingsKey<qint64>;
template struct SettingsKey<double>;
template struct SettingsKey<QString>;
template struct SettingsKey<QByteArray>;
