/*
 * Reads capture rules from JSON: decodeArray has the bytes parsed and the array's elements passed
 * to fromJSON, which builds a record once its keys have been read. The action stays plain text and
 * is not checked against the known actions here.
 */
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
    const JSONCoding::ObjectReader r(value, path);
    // Field order decides which failure is reported first.
    const QUuid id = r.uuid("id");
    QString name = r.string("name");
    QString pattern = r.string("pattern");
    QString action = r.string("action");
    const bool isEnabled = r.boolean("isEnabled");
    const qint64 priority = r.integer("priority");
    // The reads are not written inside this call: C++ leaves the evaluation order of arguments
    // open, so the first failure could then differ between compilers.
    return ClipboardRuleDTO(id, std::move(name), std::move(pattern), std::move(action), isEnabled, priority);
}

DecodeResult<QList<ClipboardRuleDTO>> ClipboardRuleDTO::decodeArray(const QByteArray& bytes)
{
    return JSONCoding::decodeDocument<QList<ClipboardRuleDTO>>(bytes, [](const nlohmann::json& document) {
        return JSONCoding::readArray<ClipboardRuleDTO>(document, "rules", fromJSON);
    });
}
