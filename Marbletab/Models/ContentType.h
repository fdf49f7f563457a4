#pragma once

#include "Marbletab/Utilities/EnumText.h"

#include <QHashFunctions>
#include <QSet>
#include <QString>
#include <QStringView>

#include <nlohmann/json_fwd.hpp>

#include <array>
#include <cstddef>

// What a history item holds. Stored by case name. A new type starts as a row of
// contentTypeTable below; the compiler then points at every switch and theme that must say what
// it does with it.
enum class ContentType { text, code, url, email, phone, color, image, file };

// The kinds of content that the overlay's type filter and the clear-history sheet each offer as
// one choice. Every content type is of exactly one.
enum class ContentTypeGroup { text, links, images, files };

inline constexpr std::array<ContentTypeGroup, 4> allContentTypeGroups{
    ContentTypeGroup::text, ContentTypeGroup::links, ContentTypeGroup::images, ContentTypeGroup::files};

// Everything the program says about one content type.
struct ContentTypeInfo {
    ContentType type;
    QStringView storedName; // the case name
    QStringView label;      // what people read: "Text", "URL", …
    ContentTypeGroup group;
    QStringView symbol;     // the symbol that stands for it
};

// One row per content type, in declaration order (checked in ContentType.cpp).
inline constexpr std::array contentTypeTable{
    ContentTypeInfo{ContentType::text, u"text", u"Text", ContentTypeGroup::text, u"doc.text"},
    ContentTypeInfo{ContentType::code, u"code", u"Code", ContentTypeGroup::text,
                    u"chevron.left.forwardslash.chevron.right"},
    ContentTypeInfo{ContentType::url, u"url", u"URL", ContentTypeGroup::links, u"link"},
    ContentTypeInfo{ContentType::email, u"email", u"Email", ContentTypeGroup::text, u"envelope"},
    ContentTypeInfo{ContentType::phone, u"phone", u"Phone", ContentTypeGroup::text, u"phone"},
    ContentTypeInfo{ContentType::color, u"color", u"Color", ContentTypeGroup::text, u"paintpalette"},
    ContentTypeInfo{ContentType::image, u"image", u"Image", ContentTypeGroup::images, u"photo"},
    ContentTypeInfo{ContentType::file, u"file", u"File", ContentTypeGroup::files, u"doc"},
};

inline constexpr std::size_t contentTypeCount = contentTypeTable.size();

// The row of `type`.
constexpr const ContentTypeInfo& contentTypeInfo(ContentType type)
{
    return contentTypeTable[static_cast<std::size_t>(type)];
}

// The content types in declaration order.
inline constexpr std::array<ContentType, contentTypeCount> allContentTypes = [] {
    std::array<ContentType, contentTypeCount> types{};
    for (std::size_t i = 0; i < contentTypeCount; ++i)
        types[i] = contentTypeTable[i].type;
    return types;
}();

QString toString(ContentType type);
template <>
std::optional<ContentType> fromString<ContentType>(QStringView text);

// "Text", "Code", "URL", …
QString label(ContentType type);

// The symbol that stands for a content type: "doc.text", "link", "photo", … ("doc" for files).
QString contentTypeSymbol(ContentType type);

// The stored text read as a content type: unknown text counts as `text`.
ContentType contentTypeOrText(QStringView stored);

// The content types of `group`.
QSet<ContentType> contentTypes(ContentTypeGroup group);

inline size_t qHash(ContentType type, size_t seed = 0) noexcept
{
    return qHashMulti(seed, static_cast<int>(type));
}

inline size_t qHash(ContentTypeGroup group, size_t seed = 0) noexcept
{
    return qHashMulti(seed, static_cast<int>(group));
}

// JSON form: the case name. Decoding an unknown name throws nlohmann::json::other_error.
void to_json(nlohmann::json& json, ContentType type);
void from_json(const nlohmann::json& json, ContentType& type);
void to_json(nlohmann::ordered_json& json, ContentType type);
void from_json(const nlohmann::ordered_json& json, ContentType& type);
