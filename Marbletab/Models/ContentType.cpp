/*
 * Turns content types into stored names, labels, symbols and JSON, and back again, with
 * contentTypeTable as the single source. The compile-time check ties row positions to enumerator
 * values, because contentTypeInfo() indexes the table by value without a search. fromString() and
 * the JSON readers reject an unknown name, while contentTypeOrText() replaces it with text.
 */
#include "Marbletab/Models/ContentType.h"

#include <nlohmann/json.hpp>

namespace {

// Whether `type` is the last enumerator. The switch has no default, so -Wswitch stops the build
// at a new enumerator until it is placed here, and the check below then asks for its row.
consteval bool isLastEnumerator(ContentType type)
{
    switch (type) {
    case ContentType::text:
    case ContentType::code:
    case ContentType::url:
    case ContentType::email:
    case ContentType::phone:
    case ContentType::color:
    case ContentType::image: return false;
    case ContentType::file: return true;
    }
    return false;
}

consteval bool oneRowPerEnumeratorInOrder()
{
    for (std::size_t i = 0; i < contentTypeTable.size(); ++i) {
        if (static_cast<std::size_t>(contentTypeTable[i].type) != i)
            return false;
    }
    // The loop alone would pass a table that lacks its last rows. Without the file row, rows 0 to
    // 6 still match their indexes, but back() is then image and the check fails.
    return isLastEnumerator(contentTypeTable.back().type);
}

static_assert(oneRowPerEnumeratorInOrder(), "contentTypeTable needs one row per ContentType, in declaration order");

// The table's static text, shared rather than copied.
QString staticText(QStringView text)
{
    // fromRawData() keeps a pointer to the characters, so they must outlive every string made
    // here. The table's literals last for the whole run.
    return QString::fromRawData(text.data(), text.size());
}
} // namespace

QString toString(ContentType type)
{
    return staticText(contentTypeInfo(type).storedName);
}

template <>
std::optional<ContentType> fromString<ContentType>(QStringView text)
{
    return enumFromString(text, allContentTypes);
}

QString label(ContentType type)
{
    return staticText(contentTypeInfo(type).label);
}

QString contentTypeSymbol(ContentType type)
{
    return staticText(contentTypeInfo(type).symbol);
}

ContentType contentTypeOrText(QStringView stored)
{
    return fromString<ContentType>(stored).value_or(ContentType::text);
}

QSet<ContentType> contentTypes(ContentTypeGroup group)
{
    // Groups differ in size: text gathers text, code, email, phone and color, while links holds
    // url alone.
    QSet<ContentType> types;
    for (const ContentTypeInfo& info : contentTypeTable) {
        if (info.group == group)
            types.insert(info.type);
    }
    return types;
}

namespace {
// One template serves both nlohmann::json and ordered_json, which are distinct types with their
// own exception aliases.
template <typename Json>
void decode(const Json& json, ContentType& type)
{
    if (!json.is_string())
        throw Json::type_error::create(302, "ContentType must be a string", &json);
    const auto& text = json.template get_ref<const typename Json::string_t&>();
    const auto parsed = fromString<ContentType>(QString::fromStdString(text));
    if (!parsed)
        throw Json::other_error::create(501, "Cannot initialize ContentType from invalid String value " + text, &json);
    // Assigned only after both checks, so a throw leaves the caller's value as it was.
    type = *parsed;
}
} // namespace

void to_json(nlohmann::json& json, ContentType type) { json = toString(type).toStdString(); }
void from_json(const nlohmann::json& json, ContentType& type) { decode(json, type); }
void to_json(nlohmann::ordered_json& json, ContentType type) { json = toString(type).toStdString(); }
void from_json(const nlohmann::ordered_json& json, ContentType& type) { decode(json, type); }
