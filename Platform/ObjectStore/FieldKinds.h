#pragma once

#include "Platform/ObjectStore/FieldValue.h"

// The run-time kind of each storable field type, named for the store's column coding.
namespace platform::fieldkinds {

inline constexpr int kUuid = fieldKindOf<QUuid>();
inline constexpr int kOptUuid = fieldKindOf<std::optional<QUuid>>();
inline constexpr int kString = fieldKindOf<QString>();
inline constexpr int kOptString = fieldKindOf<std::optional<QString>>();
inline constexpr int kDate = fieldKindOf<QDateTime>();
inline constexpr int kOptDate = fieldKindOf<std::optional<QDateTime>>();
inline constexpr int kInt64 = fieldKindOf<qint64>();
inline constexpr int kInt = fieldKindOf<int>();
inline constexpr int kOptInt = fieldKindOf<std::optional<int>>();
inline constexpr int kBool = fieldKindOf<bool>();
inline constexpr int kDouble = fieldKindOf<double>();
inline constexpr int kBytes = fieldKindOf<QByteArray>();
inline constexpr int kOptBytes = fieldKindOf<std::optional<QByteArray>>();
inline constexpr int kStringList = fieldKindOf<QStringList>();
inline constexpr int kUuidList = fieldKindOf<QList<QUuid>>();

} // namespace platform::fieldkinds

namespace platform {

// The text a QString or std::optional<QString> value holds; nullptr for other values and absent text.
inline const QString* textOf(const FieldValue& value)
{
    if (const auto* text = std::get_if<QString>(&value))
        return text;
    const auto* optional = std::get_if<std::optional<QString>>(&value);
    return optional && *optional ? &**optional : nullptr;
}

} // namespace platform
