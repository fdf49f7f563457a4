/*
 * Turns Markdown into HTML with cmark-gfm, going from parser to node tree to a C string that is
 * copied into the caller's.
 */
#include "Lanternpage/Views/Markdown/MarkdownRenderer.h"

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm.h>

#include <memory>

extern "C" __attribute__((visibility("default"))) void tovan_renderMarkdown(const char* utf8, std::size_t size,
                                                                           std::string* html)
{
    // Registration comes first: the lookup by name below needs the extensions to be known.
    cmark_gfm_core_extensions_ensure_registered();
    // CMARK_OPT_DEFAULT leaves out CMARK_OPT_UNSAFE: raw HTML and javascript: links never pass.
    const int options = CMARK_OPT_DEFAULT;
    // Declared before the tree and so freed after it; the extension list given to the renderer
    // belongs to the parser.
    std::unique_ptr<cmark_parser, decltype(&cmark_parser_free)> parser(cmark_parser_new(options), &cmark_parser_free);
    for (const char* name : {"table", "tasklist", "strikethrough", "autolink"}) {
        if (cmark_syntax_extension* extension = cmark_find_syntax_extension(name))
            cmark_parser_attach_syntax_extension(parser.get(), extension);
    }
    cmark_parser_feed(parser.get(), utf8, size);
    std::unique_ptr<cmark_node, decltype(&cmark_node_free)> document(cmark_parser_finish(parser.get()), &cmark_node_free);
    char* rendered = cmark_render_html(document.get(), options, cmark_parser_get_syntax_extensions(parser.get()));
    html->assign(rendered);
    // The renderer hands over its buffer, which is freed once copied.
    cmark_get_default_mem_allocator()->free(rendered);
}
