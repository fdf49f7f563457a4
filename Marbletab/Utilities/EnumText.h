#pragma once

#include <QStringView>

#include <array>
#include <cstddef>
#include <optional>

// Stored enumeration values are their case names. Every enum declares a specialisation of this
// template next to its `toString` overload; unknown text gives no value, and each caller applies
// the fallback its record defines.
template <typename Enum>
std::optional<Enum> fromString(QStringView text);

// The case among `cases` whose `toString` equals the text exactly (case-sensitive, no trimming).
template <typename Enum, std::size_t N>
std::optional<Enum> enumFromString(QStringView text, const std::array<Enum, N>& cases)
{
    for (Enum value : cases) {
        if (text == toString(value))
            return value;
    }
    return std::nullopt;
}
