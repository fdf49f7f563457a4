/*
 * Narrows the snippets to those matching the search text. The result shares the caller's snippet
 * pointers, so an unchanged match compares equal in SnippetListModel::setSnippets.
 */
#include "Marbletab/Views/Library/SnippetSearch.h"

#include "Platform/CaseFolding.h"

namespace SnippetSearch {

SnippetList filter(const SnippetList& snippets, const QString& text)
{
    if (text.isEmpty())
        return snippets;
    const auto contains = [&text](const QString& field) { return platform::containsIgnoringCase(field, text); };
    SnippetList kept;
    for (const auto& snippet : snippets) {
        // Kept in a local so that begin() and end() belong to the same list.
        const QStringList tags = snippet->tags();
        if (contains(snippet->name()) || contains(snippet->content())
            || std::any_of(tags.begin(), tags.end(), contains))
            kept.push_back(snippet);
    }
    return kept;
}

} // namespace SnippetSearch
