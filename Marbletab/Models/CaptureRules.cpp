#include "Marbletab/Models/CaptureRules.h"

std::optional<QString> CaptureRules::apply(const Rules& rules, QString text, bool* changed)
{
    if (changed)
        *changed = false;
    for (const auto& rule : rules) {
        if (!rule->isEnabled())
            continue;
        // A rule gives back the very text it took when it changes nothing; any other text it
        // gives back was made while that one was still held, so it lies elsewhere.
        const QChar* const data = text.constData();
        const qsizetype size = text.size();
        std::optional<QString> result = rule->apply(std::move(text));
        if (!result)
            return std::nullopt;
        if (changed && (result->constData() != data || result->size() != size))
            *changed = true;
        text = std::move(*result);
    }
    return text;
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
