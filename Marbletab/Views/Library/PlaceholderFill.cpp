/*
 * Keeps one value per distinct placeholder name, in order of first appearance, and substitutes the
 * values into the snippet's content. Reading and setting a value compare names exactly, while
 * filling matches them by canonical equivalence.
 */
#include "Marbletab/Views/Library/PlaceholderFill.h"

#include "Marbletab/Utilities/TextUtilities.h"

#include <algorithm>

PlaceholderFill::PlaceholderFill(const Snippet& snippet)
    : content_(snippet.content())
    , fields_(snippet.placeholders())
{
    for (const QString& name : fields_) {
        // A stored list of a, b, a gives two entries, a and b; the repeated a adds nothing.
        if (std::none_of(values_.begin(), values_.end(), [&](const auto& entry) { return entry.first == name; }))
            values_.emplace_back(name, QString());
    }
}

QString PlaceholderFill::value(const QString& name) const
{
    for (const auto& [key, value] : values_) {
        if (key == name)
            return value;
    }
    return {};
}

void PlaceholderFill::setValue(const QString& name, const QString& value)
{
    for (auto& entry : values_) {
        if (entry.first == name) {
            entry.second = value;
            return;
        }
    }
    values_.emplace_back(name, value);
}

bool PlaceholderFill::canCopy() const
{
    // A snippet without placeholders has no empty value to find, so it can be copied at once.
    return std::none_of(values_.begin(), values_.end(), [](const auto& entry) { return entry.second.isEmpty(); });
}

QString PlaceholderFill::filledText() const
{
    // Canonically equivalent spellings of a name match; the text itself is never normalised.
    return Snippet::fillPlaceholders(content_, [this](const QString& name) -> std::optional<QString> {
        for (const auto& [key, value] : values_) {
            if (nfcEquals(key, name))
                return value;
        }
        // No value tells fillPlaceholders() to leave this marker as it stands.
        return std::nullopt;
    });
}

QString PlaceholderFill::marker(const QString& name)
{
    return QStringLiteral("{{") + name + QStringLiteral("}}");
}
