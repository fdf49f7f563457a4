#include "Marbletab/Models/CaptureRules.h"

std::optional<QString> CaptureRules::apply(const Rules& rules, const QString& text)
{
    QString working = text;
    for (const auto& rule : rules) {
        if (!rule->isEnabled())
            continue;
        std::optional<QString> result = rule->apply(working);
        if (!result)
            return std::nullopt;
        working = std::move(*result);
    }
    return working;
}

CaptureRules::Rules CaptureRules::snapshot(const Rules& rules)
{
    Rules copies;
    for (const auto& rule : rules) {
        if (!rule->isEnabled())
            continue;
        auto copy = std::make_shared<ClipboardRule>(rule->id(), rule->name(), rule->pattern(),
                                                    ClipboardRule::RuleAction::trim);
        copy->setActionRaw(rule->actionRaw()); // as stored, unknown actions included
        copies.push_back(std::move(copy));
    }
    return copies;
}
