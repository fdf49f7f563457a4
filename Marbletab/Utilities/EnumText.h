#pragma once

#include <QStringView>

#include <optional>

// Stored enumeration values are their case names. Every enum declares a specialisation of this
// template next to its `toString` overload; unknown text gives no value, and each caller applies
// the fallback its record defines.
template <typename Enum>
std::optional<Enum> fromString(QStringView text);
