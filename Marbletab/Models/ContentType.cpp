#include "Marbletab/Models/ContentType.h"

#include <nlohmann/json.hpp>

QString toString(ContentType type)
{
    switch (type) {
    case ContentType::text: return QStringLiteral("text");
    case ContentType::code: return QStringLiteral("code");
    case ContentType::url: return QStringLiteral("url");
    case ContentType::email: return QStringLiteral("email");
    case ContentType::phone: return QStringLiteral("phone");
    case ContentType::color: return QStringLiteral("color");
    case ContentType::image: return QStringLiteral("image");
    case ContentType::file: return QStringLiteral("file");
    }
    return QStringLiteral("text");
}

template <>
std::optional<ContentType> fromString<ContentType>(QStringView text)
{
    return enumFromString(text, allContentTypes);
}

QString label(ContentType type)
{
    switch (type) {
    case ContentType::text: return QStringLiteral("Text");
    case ContentType::code: return QStringLiteral("Code");
    case ContentType::url: return QStringLiteral("URL");
    case ContentType::email: return QStringLiteral("Email");
    case ContentType::phone: return QStringLiteral("Phone");
    case ContentType::color: return QStringLiteral("Color");
    case ContentType::image: return QStringLiteral("Image");
    case ContentType::file: return QStringLiteral("File");
    }
    return QStringLiteral("Text");
}

ContentType contentTypeOrText(QStringView stored)
{
    return fromString<ContentType>(stored).value_or(ContentType::text);
}

namespace {
template <typename Json>
void decode(const Json& json, ContentType& type)
{
    if (!json.is_string())
        throw Json::type_error::create(302, "ContentType must be a string", &json);
    const auto& text = json.template get_ref<const typename Json::string_t&>();
    const auto parsed = fromString<ContentType>(QString::fromStdString(text));
    if (!parsed)
        throw Json::other_error::create(501, "Cannot initialize ContentType from invalid String value " + text, &json);
    type = *parsed;
}
} // namespace

void to_json(nlohmann::json& json, ContentType type) { json = toString(type).toStdString(); }
void from_json(const nlohmann::json& json, ContentType& type) { decode(json, type); }
void to_json(nlohmann::ordered_json& json, ContentType type) { json = toString(type).toStdString(); }
void from_json(const nlohmann::ordered_json& json, ContentType& type) { decode(json, type); }
