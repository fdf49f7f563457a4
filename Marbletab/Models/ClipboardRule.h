#pragma once

#include "Marbletab/Utilities/EnumText.h"
#include "Platform/ObjectStore/ObjectStore.h"

#include <QString>
#include <QUuid>

#include <array>
#include <optional>

#define CLIPBOARD_RULE_FIELDS(FIELD)                                                                  \
    FIELD(recoveryToken, setRecoveryToken, std::optional<QUuid>, std::nullopt)                       \
    FIELD(id, setId, QUuid, QUuid::createUuid(), platform::FieldOption::indexed)                     \
    FIELD(name, setName, QString, QString())                                                         \
    FIELD(pattern, setPattern, QString, QString())                                                   \
    FIELD(actionRaw, setActionRaw, QString, QStringLiteral("trim"))                                  \
    FIELD(isEnabled, setIsEnabled, bool, true)                                                       \
    FIELD(priority, setPriority, qint64, 0)

// A capture rule: when its pattern is found in a captured text, the action rewrites the whole
// text or refuses the capture.
class ClipboardRule : public platform::PersistentModel {
    TOVAN_PERSISTENT_MODEL(ClipboardRule, CLIPBOARD_RULE_FIELDS)

public:
    enum class RuleAction {
        uppercase, lowercase, titleCase, removeSpaces, removeLineBreaks, trim,
        addPrefix, addSuffix, replaceText, block
    };
    static constexpr std::array<RuleAction, 10> allActions{
        RuleAction::uppercase, RuleAction::lowercase, RuleAction::titleCase, RuleAction::removeSpaces,
        RuleAction::removeLineBreaks, RuleAction::trim, RuleAction::addPrefix, RuleAction::addSuffix,
        RuleAction::replaceText, RuleAction::block};

    ClipboardRule(QUuid id, QString name, QString pattern, RuleAction action, bool isEnabled = true,
                  qint64 priority = 0);

    // The text after the rule, or nothing when the rule refuses the capture (`block`). A disabled
    // rule, a pattern that does not compile or is not found, leave the text unchanged; an unknown
    // stored action acts as `trim`. A text the rule does not change comes back as the very same
    // string, and one the caller gives up (moved in) is trimmed where it is.
    std::optional<QString> apply(QString text) const;
};

QString toString(ClipboardRule::RuleAction action);
template <>
std::optional<ClipboardRule::RuleAction> fromString<ClipboardRule::RuleAction>(QStringView text);
