#include "Marbletab/Models/ClipboardRuleDTO.h"

#include "Marbletab/Utilities/JSONCoding.h"

ClipboardRuleDTO::ClipboardRuleDTO(QUuid id, QString name, QString pattern, QString action, bool isEnabled,
                                   qint64 priority)
    : name(std::move(name))
    , pattern(std::move(pattern))
    , action(std::move(action))
    , isEnabled(isEnabled)
    , priority(priority)
    , id_(id)
{
}

ClipboardRuleDTO ClipboardRuleDTO::fromJSON(const nlohmann::json& value, const std::string& path)
{
    using C = JSONCoding;
    const auto& object = C::object(value, path);
    const auto at = [&](const char* key) { return C::member(path, key); };
    const auto required = [&](const char* key) -> const nlohmann::json& { return C::requiredMember(object, key, path); };

    const QUuid id = C::readUUID(required("id"), at("id"));
    QString name = C::readString(required("name"), at("name"));
    QString pattern = C::readString(required("pattern"), at("pattern"));
    QString action = C::readString(required("action"), at("action"));
    const bool isEnabled = C::readBool(required("isEnabled"), at("isEnabled"));
    const qint64 priority = C::readInteger(required("priority"), at("priority"));
    return ClipboardRuleDTO(id, std::move(name), std::move(pattern), std::move(action), isEnabled, priority);
}

DecodeResult<QList<ClipboardRuleDTO>> ClipboardRuleDTO::decodeArray(const QByteArray& bytes)
{
    return JSONCoding::decodeDocument<QList<ClipboardRuleDTO>>(bytes, [](const nlohmann::json& document) {
        return JSONCoding::readArray<ClipboardRuleDTO>(document, "rules", fromJSON);
    });
}
