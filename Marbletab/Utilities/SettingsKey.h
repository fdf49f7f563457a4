#pragma once

#include <QByteArray>
#include <QString>

#include <type_traits>

namespace platform {
class UserDefaults;
}

// One key of the settings domain, with its stored type T (bool, qint64, double, QString or
// QByteArray) and its default. A read gives the stored value when it has the key's type (an
// integer also serves a double key), else the default: an absent key and one written with another
// type read alike. Text keys of enumerations store case names; the default is then the fallback
// case.
template <class T>
struct SettingsKey {
    static_assert(std::is_same_v<T, bool> || std::is_same_v<T, qint64> || std::is_same_v<T, double> ||
                  std::is_same_v<T, QString> || std::is_same_v<T, QByteArray>);
    // Texts and bytes keep their defaults as plain characters, so every key is a constant.
    using Default = std::conditional_t<std::is_same_v<T, QString> || std::is_same_v<T, QByteArray>, const char*, T>;

    const char* name;
    Default defaultValue{};

    QString key() const { return QString::fromLatin1(name); }
    T fallback() const;
    T read(const platform::UserDefaults& defaults) const;
    void write(platform::UserDefaults& defaults, const T& value) const;
};

extern template struct SettingsKey<bool>;
extern template struct SettingsKey<qint64>;
extern template struct SettingsKey<double>;
extern template struct SettingsKey<QString>;
extern template struct SettingsKey<QByteArray>;
