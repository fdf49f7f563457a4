#pragma once

#include "Lanternpage/Model/HelpTopic.h"
#include "Lanternpage/Search/HighlightedText.h"

#include <optional>

namespace lanternpage {

// One search result: the topic, its title with every match marked, and an excerpt of its plain
// text around the first match (none when only the title or markup matched).
struct HelpSearchHit {
    HelpTopic topic;
    HighlightedText highlightedTitle;
    std::optional<HighlightedText> snippet;
};

} // namespace lanternpage
