#pragma once

#include "Marbletab/Utilities/EnumText.h"

#include <QHashFunctions>
#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <array>

// What a history item holds. Stored by case name.
enum class ContentType { text, code, url, email, phone, color, image, file };

inline constexpr std::array<ContentType, 8> allContentTypes{
    ContentType::text, ContentType::code, ContentType::url, ContentType::email,
    ContentType::phone, ContentType::color, ContentType::image, ContentType::file};

QString toString(ContentType type);
template <>
std::optional<ContentType> fromString<ContentType>(QStringView text);

// "Text", "Code", "URL", …
QString label(ContentType type);

// The stored text read as a content type: unknown text counts as `text`.
ContentType contentTypeOrText(QStringView stored);

inline size_t qHash(ContentType type, size_t seed = 0) noexcept
{
    return qHashMulti(seed, static_cast<int>(type));
}

// JSON form: the case name. Decoding an unknown name throws nlohmann::json::other_error.
void to_json(nlohmann::json& json, ContentType type);
void from_json(const nlohmann::json& json, ContentType& type);
void to_json(nlohmann::ordered_json& json, ContentType type);
void from_json(const nlohmann::ordered_json& json, ContentType& type);
