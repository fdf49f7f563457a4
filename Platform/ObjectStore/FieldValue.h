#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>
#include <type_traits>
#include <variant>

namespace platform {

// The value of one stored field. The alternative in use is fixed per field by its declared type.
using FieldValue = std::variant<QUuid, std::optional<QUuid>,
                                QString, std::optional<QString>,
                                QDateTime, std::optional<QDateTime>,
                                qint64, int, std::optional<int>,
                                bool, double,
                                QByteArray, std::optional<QByteArray>,
                                QStringList, QList<QUuid>>;

namespace detail {
template <class V, class Variant>
struct IsAlternative;
template <class V, class... Ts>
struct IsAlternative<V, std::variant<Ts...>> : std::bool_constant<(std::is_same_v<V, Ts> || ...)> {};

template <class V, class Variant>
struct AlternativeIndex;
template <class V, class... Ts>
struct AlternativeIndex<V, std::variant<Ts...>> {
    static constexpr int value = [] {
        int i = 0;
        int found = -1;
        ((std::is_same_v<V, Ts> ? (found = i, ++i) : ++i), ...);
        return found;
    }();
};
} // namespace detail

// A type a model field may have.
template <class V>
concept StorableValue = detail::IsAlternative<V, FieldValue>::value;

// Types whose fields may be compared in predicates and used as sort keys. Byte and list fields may
// only be tested for absence.
template <class V>
concept OrderedValue = StorableValue<V> && !std::is_same_v<V, QByteArray>
    && !std::is_same_v<V, std::optional<QByteArray>> && !std::is_same_v<V, QStringList>
    && !std::is_same_v<V, QList<QUuid>>;

template <class V>
struct IsOptional : std::false_type {};
template <class V>
struct IsOptional<std::optional<V>> : std::true_type {};

// The index of V among FieldValue's alternatives; identifies a field's type at run time.
template <StorableValue V>
constexpr int fieldKindOf()
{
    return detail::AlternativeIndex<V, FieldValue>::value;
}

// Whether `value` holds no value (an empty optional). Non-optional values are never null.
bool isNullValue(const FieldValue& value);

// Total order consistent with SQLite's ordering of the stored column (NULL first, numbers by value,
// text by code point, UUIDs by their canonical upper-case text, dates by time). Both values have
// the same alternative. Returns <0, 0, >0.
int compareValues(const FieldValue& a, const FieldValue& b);

// Canonical upper-case text of a UUID, the form the store writes.
QString uuidText(const QUuid& uuid);

} // namespace platform
