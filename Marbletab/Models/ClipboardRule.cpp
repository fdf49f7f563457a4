#include "Marbletab/Models/ClipboardRule.h"

#include "Marbletab/Utilities/RegexFactory.h"
#include "Marbletab/Utilities/TextUtilities.h"

QString toString(ClipboardRule::RuleAction action)
{
    using A = ClipboardRule::RuleAction;
    switch (action) {
    case A::uppercase: return QStringLiteral("uppercase");
    case A::lowercase: return QStringLiteral("lowercase");
    case A::titleCase: return QStringLiteral("titleCase");
    case A::removeSpaces: return QStringLiteral("removeSpaces");
    case A::removeLineBreaks: return QStringLiteral("removeLineBreaks");
    case A::trim: return QStringLiteral("trim");
    case A::addPrefix: return QStringLiteral("addPrefix");
    case A::addSuffix: return QStringLiteral("addSuffix");
    case A::replaceText: return QStringLiteral("replaceText");
    case A::block: return QStringLiteral("block");
    }
    return QStringLiteral("trim");
}

template <>
std::optional<ClipboardRule::RuleAction> fromString<ClipboardRule::RuleAction>(QStringView text)
{
    return enumFromString(text, ClipboardRule::allActions);
}

ClipboardRule::ClipboardRule(QUuid id, QString name, QString pattern, RuleAction action, bool isEnabled,
                             qint64 priority)
    : ClipboardRule()
{
    setId(id);
    setName(std::move(name));
    setPattern(std::move(pattern));
    setActionRaw(toString(action));
    setIsEnabled(isEnabled);
    setPriority(priority);
}

std::optional<QString> ClipboardRule::apply(QString text) const
{
    if (!isEnabled())
        return text;
    if (!regexFinds(makeRegex(pattern()), text))
        return text;
    // What the action made of the text, or the text itself when that is the same: a caller can
    // tell a changed text by its data.
    const auto unlessSame = [&](QString result) { return result == text ? std::move(text) : std::move(result); };
    switch (fromString<RuleAction>(actionRaw()).value_or(RuleAction::trim)) {
    case RuleAction::uppercase:
        return unlessSame(upperCased(text));
    case RuleAction::lowercase:
        return unlessSame(lowerCased(text));
    case RuleAction::titleCase:
        return unlessSame(capitalized(text));
    case RuleAction::removeSpaces: {
        QString result = text;
        result.remove(u' ');
        return unlessSame(std::move(result));
    }
    case RuleAction::removeLineBreaks: {
        QString result = text;
        result.replace(u'\n', u' ');
        return unlessSame(std::move(result));
    }
    case RuleAction::trim:
        // A text with nothing to trim stays the very same string, and one no one else holds is
        // trimmed where it is: no copy of a large one.
        return std::move(text).trimmed();
    case RuleAction::addPrefix:
    case RuleAction::addSuffix:
    case RuleAction::replaceText:
        // The record has no field for their argument; they leave the text as it is.
        return text;
    case RuleAction::block:
        return std::nullopt;
    }
    return text;
}
