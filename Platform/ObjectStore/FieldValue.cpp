/*
 * Compares two field values in the order SQLite gives their stored columns, and tells which values
 * count as null. compareValues takes the type held by its first argument, and overload resolution
 * on comparePlain picks the rule: text, UUIDs and dates have helpers of their own, lists go
 * element by element, optionals pass their content on, and the rest ends in threeWay.
 */
#include "Platform/ObjectStore/FieldValue.h"

namespace platform {

namespace {

template <class T>
int threeWay(const T& a, const T& b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

// Code point order, which is the byte order of UTF-8 text: SQLite's BINARY collation.
int compareText(const QString& a, const QString& b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t x = a[i].unicode();
        const char16_t y = b[i].unicode();
        if (x == y)
            continue;
        // Surrogates (U+D800–DFFF) stand for code points above U+FFFF, so they sort after
        // U+E000–FFFF although their UTF-16 units are smaller.
        const auto rank = [](char16_t c) { return (c >= 0xD800 && c <= 0xDFFF) ? int(c) + 0x2000 : (c >= 0xE000 ? int(c) - 0x800 : int(c)); };
        // U+FFFD ranks 0xF7FD and 0xD83D, the lead surrogate of U+1F600, ranks 0xF83D, so U+FFFD
        // sorts first, just as its UTF-8 byte EF comes before F0.
        return rank(x) < rank(y) ? -1 : 1;
    }
    // One text is a prefix of the other here, so the shorter sorts first: "ab" before "abc".
    return threeWay(a.size(), b.size());
}

// Fixed-width hex digits sort as their numbers do, so the parts are compared without building any
// text.
int compareUuid(const QUuid& a, const QUuid& b)
{
    // The order of the canonical text: field by field, most significant first.
    if (int c = threeWay(a.data1, b.data1))
        return c;
    if (int c = threeWay(a.data2, b.data2))
        return c;
    if (int c = threeWay(a.data3, b.data3))
        return c;
    for (int i = 0; i < 8; ++i)
        if (int c = threeWay(a.data4[i], b.data4[i]))
            return c;
    return 0;
}

int compareDate(const QDateTime& a, const QDateTime& b)
{
    // An invalid date is stored as NULL and sorts first.
    if (!a.isValid() || !b.isValid())
        return threeWay(a.isValid(), b.isValid());
    // Instants are compared, not clock readings: 12:00 UTC equals 14:00 at +02:00.
    return threeWay(a.toMSecsSinceEpoch(), b.toMSecsSinceEpoch());
}

int comparePlain(const QUuid& a, const QUuid& b) { return compareUuid(a, b); }
int comparePlain(const QString& a, const QString& b) { return compareText(a, b); }
int comparePlain(const QDateTime& a, const QDateTime& b) { return compareDate(a, b); }
int comparePlain(qint64 a, qint64 b) { return threeWay(a, b); }
int comparePlain(int a, int b) { return threeWay(a, b); }
int comparePlain(bool a, bool b) { return threeWay(a, b); }
int comparePlain(double a, double b) { return threeWay(a, b); }
int comparePlain(const QByteArray& a, const QByteArray& b) { return threeWay(a, b); }
int comparePlain(const QStringList& a, const QStringList& b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i)
        if (int c = compareText(a[i], b[i]))
            return c;
    return threeWay(a.size(), b.size());
}
int comparePlain(const QList<QUuid>& a, const QList<QUuid>& b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i)
        if (int c = compareUuid(a[i], b[i]))
            return c;
    return threeWay(a.size(), b.size());
}
// The overloads for T must be declared above this template: int and the Qt types do not bring this
// namespace into argument-dependent lookup, so later ones would not be found.
template <class T>
int comparePlain(const std::optional<T>& a, const std::optional<T>& b)
{
    // false sorts before true, so an empty optional comes before a filled one and two empty ones
    // are equal.
    if (!a || !b)
        return threeWay(a.has_value(), b.has_value());
    return comparePlain(*a, *b);
}

} // namespace

bool isNullValue(const FieldValue& value)
{
    return std::visit(
        [](const auto& v) {
            // An invalid date counts as null although its type is not optional, matching the NULL
            // it is stored as.
            if constexpr (IsOptional<std::decay_t<decltype(v)>>::value)
                return !v.has_value();
            else if constexpr (std::is_same_v<std::decay_t<decltype(v)>, QDateTime>)
                return !v.isValid();
            else
                return false;
        },
        value);
}

int compareValues(const FieldValue& a, const FieldValue& b)
{
    return std::visit(
        [&b](const auto& x) {
            using T = std::decay_t<decltype(x)>;
            // Throws std::bad_variant_access when b holds another alternative than a.
            return comparePlain(x, std::get<T>(b));
        },
        a);
}

QString uuidText(const QUuid& uuid)
{
    // QUuid writes lower-case hex digits, which a bytewise text comparison would tell apart from
    // the stored upper-case form.
    return uuid.toString(QUuid::WithoutBraces).toUpper();
}

} // namespace platform
