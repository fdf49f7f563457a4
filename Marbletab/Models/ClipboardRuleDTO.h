#pragma once

#include "Marbletab/Utilities/JSONDecodingError.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUuid>

#include <nlohmann/json_fwd.hpp>

#include <string>

// One capture rule as read from the legacy "clipboardRules" settings value. Rules are never
// written in this form; the export file has no place for them.
class ClipboardRuleDTO {
public:
    ClipboardRuleDTO(QUuid id, QString name, QString pattern, QString action, bool isEnabled, qint64 priority);

    // Fixed when the record is made.
    const QUuid& id() const { return id_; }

    QString name;
    QString pattern;
    QString action;
    bool isEnabled = true;
    qint64 priority = 0;

    bool operator==(const ClipboardRuleDTO&) const = default;

    // Strict: every key is required.
    static ClipboardRuleDTO fromJSON(const nlohmann::json& object, const std::string& path);
    static DecodeResult<QList<ClipboardRuleDTO>> decodeArray(const QByteArray& bytes);

private:
    QUuid id_;
};
