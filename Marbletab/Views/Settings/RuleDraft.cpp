/*
 * Holds the decisions of the add-rule form apart from its widgets. The form's fields are judged by
 * patternError() and canAdd(), and makeRule() then turns them into a rule. All three trim the text
 * in the same way, so the pattern that was checked is the pattern that is stored.
 */
#include "Marbletab/Views/Settings/RuleDraft.h"

#include "Marbletab/Utilities/RegexFactory.h"
#include "Marbletab/Utilities/TextUtilities.h"

using Action = ClipboardRule::RuleAction;

const QList<Action>& RuleDraft::offeredActions()
{
    static const QList<Action> actions{Action::uppercase,        Action::lowercase, Action::titleCase,
                                       Action::removeSpaces,     Action::removeLineBreaks, Action::trim,
                                       Action::block};
    return actions;
}

// Also names the prefix, suffix and replace actions, which offeredActions() leaves out.
QString RuleDraft::actionTitle(Action action)
{
    switch (action) {
    case Action::uppercase: return QStringLiteral("UPPERCASE");
    case Action::lowercase: return QStringLiteral("lowercase");
    case Action::titleCase: return QStringLiteral("Title Case");
    case Action::removeSpaces: return QStringLiteral("Remove Spaces");
    case Action::removeLineBreaks: return QStringLiteral("Remove Line Breaks");
    case Action::trim: return QStringLiteral("Trim Whitespace");
    case Action::addPrefix: return QStringLiteral("Add Prefix");
    case Action::addSuffix: return QStringLiteral("Add Suffix");
    case Action::replaceText: return QStringLiteral("Replace Text");
    case Action::block: return QStringLiteral("Block (don't save)");
    }
    return {};
}

QString RuleDraft::shownAction(const QString& actionRaw)
{
    // Going through the enum and back turns a text that names no action into the raw value of
    // trim, so a row always has an action to show.
    return toString(fromString<Action>(actionRaw).value_or(Action::trim));
}

QString RuleDraft::patternError() const
{
    const QString trimmed = trimmedSpacesAndTabs(pattern);
    // A blank pattern gives no message either, so an empty result alone does not mean the rule can
    // be added; canAdd() tests for blank separately.
    if (trimmed.isEmpty())
        return {};
    const QRegularExpression regex = makeRegex(trimmed);
    if (regex.isValid())
        return {};
    return QStringLiteral("Not a valid regular expression: %1").arg(regex.errorString());
}

bool RuleDraft::canAdd() const
{
    return !trimmedSpacesAndTabs(name).isEmpty() && !trimmedSpacesAndTabs(pattern).isEmpty() && patternError().isEmpty();
}

// Checks nothing itself, so canAdd() should hold before the call. Each call creates a new id, so
// calling twice gives two distinct rules.
std::shared_ptr<ClipboardRule> RuleDraft::makeRule() const
{
    return std::make_shared<ClipboardRule>(QUuid::createUuid(), trimmedSpacesAndTabs(name), trimmedSpacesAndTabs(pattern),
                                           action, enabled, 0);
}
