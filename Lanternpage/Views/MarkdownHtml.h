#pragma once

#include <QString>

namespace lanternpage {

// Markdown to HTML through cmark-gfm with tables, task lists, strikethrough and autolinks (its
// module opened at the first topic shown). Raw HTML in the Markdown is dropped and unsafe link
// targets are removed (the renderer's safe mode).
namespace MarkdownHtml {

QString render(const QString& markdown);

} // namespace MarkdownHtml

} // namespace lanternpage
