#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QString>
#include <QVariant>

#include <limits>
#include <type_traits>

namespace platform {
class UserDefaults;
}

// One stored setting as the settings table declares it: its key, the type its value is stored as,
// its default, the range an integer must lie in and whether the open overlay follows a change.
// A read gives the stored value when it has the setting's type (an integer also serves a real) and
// lies in its range, else the default: an absent key, one written with another type and one out of
// range read alike. Text settings of enumerations store case names; the default is then the
// fallback case.
struct Setting {
    enum class Type { flag, integer, real, text, bytes };
    // Settings the open overlay reads re-render it when they change; the others are read when used.
    enum class Refresh { whenUsed, overlay };
    struct Range {
        qint64 min = std::numeric_limits<qint64>::min();
        qint64 max = std::numeric_limits<qint64>::max();
    };

    const char* name;
    Type type;
    // The default sits in the field of the setting's type; texts keep plain characters so every
    // row is a constant. Bytes are JSON records or frames whose owners supply their own default.
    bool flagDefault = false;
    qint64 integerDefault = 0;
    double realDefault = 0;
    const char* textDefault = "";
    Range range{};
    Refresh refresh = Refresh::whenUsed;

    QString key() const { return QString::fromLatin1(name); }
    QMetaType::Type metaType() const;
    QVariant fallback() const;
    QVariant read(const platform::UserDefaults& defaults) const;
};

template <class T>
inline constexpr Setting::Type settingType = Setting::Type::bytes;
template <>
inline constexpr Setting::Type settingType<bool> = Setting::Type::flag;
template <>
inline constexpr Setting::Type settingType<qint64> = Setting::Type::integer;
template <>
inline constexpr Setting::Type settingType<double> = Setting::Type::real;
template <>
inline constexpr Setting::Type settingType<QString> = Setting::Type::text;

// The typed handle of one row of the settings table: what code reads and writes a setting through.
template <class T>
struct SettingsKey {
    static_assert(std::is_same_v<T, bool> || std::is_same_v<T, qint64> || std::is_same_v<T, double> ||
                  std::is_same_v<T, QString> || std::is_same_v<T, QByteArray>);

    const Setting* setting;

    QString key() const { return setting->key(); }
    T fallback() const { return qvariant_cast<T>(setting->fallback()); }
    T read(const platform::UserDefaults& defaults) const { return qvariant_cast<T>(setting->read(defaults)); }
    void write(platform::UserDefaults& defaults, const T& value) const;
};

extern template struct SettingsKey<bool>;
extern template struct SettingsKey<qint64>;
extern template struct SettingsKey<double>;
extern template struct SettingsKey<QString>;
extern template struct SettingsKey<QByteArray>;
