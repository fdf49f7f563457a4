#pragma once

#include "Marbletab/Models/Snippet.h"

#include <QString>

#include <memory>
#include <vector>

// Which snippets the snippets sheet lists for a search text.
namespace SnippetSearch {

using SnippetList = std::vector<std::shared_ptr<Snippet>>;

// Every snippet for an empty text; otherwise, in the library's order, those whose name, content
// or one of whose tags contains the text as typed, ignoring letter case.
SnippetList filter(const SnippetList& snippets, const QString& text);

} // namespace SnippetSearch
