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

std::optional<QString> ClipboardRule::apply(const QString& text) const
{
    if (!isEnabled())
        return text;
    if (!regexFinds(makeRegex(pattern()), text))
        return text;
    switch (fromString<RuleAction>(actionRaw()).value_or(RuleAction::trim)) {
    case RuleAction::uppercase:
        return upperCased(text);
    case RuleAction::lowercase:
        return lowerCased(text);
    case RuleAction::titleCase:
        return capitalized(text);
    case RuleAction::removeSpaces: {
        QString result = text;
        return result.remove(u' ');
    }
    case RuleAction::removeLineBreaks: {
        QString result = text;
        return result.replace(u'\n', u' ');
    }
    case RuleAction::trim: {
        // A text with nothing to trim stays the very same string: no copy of a large one.
        const QStringView trimmed = trimmedWhitespace(text);
        return trimmed.size() == text.size() ? text : trimmed.toString();
    }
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
