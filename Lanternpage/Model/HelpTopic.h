#pragma once

#include <QString>

#include <optional>

namespace lanternpage {

// One help page. Identity is `id`; equality takes every field.
struct HelpTopic {
    QString id;
    QString title;
    QString markdown;
    // The sidebar group; none for an ungrouped topic.
    std::optional<QString> group;

    friend bool operator==(const HelpTopic&, const HelpTopic&) = default;
};

} // namespace lanternpage
