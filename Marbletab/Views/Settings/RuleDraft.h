#pragma once

#include "Marbletab/Models/ClipboardRule.h"

#include <QList>
#include <QString>

#include <memory>

// The add-rule form's working copy and its decisions: which actions it offers, when it can be
// added, and the rule it makes. A pattern is checked as capture will compile it; one that does
// not compile cannot be added.
struct RuleDraft {
    QString name;
    QString pattern;
    ClipboardRule::RuleAction action = ClipboardRule::RuleAction::uppercase;
    bool enabled = true;

    // The actions a rule made here can carry: not the three that need a text a rule cannot hold.
    static const QList<ClipboardRule::RuleAction>& offeredActions();
    static QString actionTitle(ClipboardRule::RuleAction action);
    // What a rule's row shows for its stored action: the raw value, "trim" for one naming none.
    static QString shownAction(const QString& actionRaw);

    // Why the pattern cannot be used, or empty. An empty pattern has no message: it just disables.
    QString patternError() const;
    bool canAdd() const;
    // A new rule with priority 0, the name and pattern trimmed of spaces and tabs.
    std::shared_ptr<ClipboardRule> makeRule() const;
};
