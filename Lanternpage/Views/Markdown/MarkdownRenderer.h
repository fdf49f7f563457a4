#pragma once

#include <cstddef>
#include <string>

// cmark-gfm, in a module of its own: only the help window renders Markdown, and the library need
// not load with every launch. Renders the UTF-8 Markdown into `html` with tables, task lists,
// strikethrough and autolinks; raw HTML is dropped and unsafe link targets are removed.
extern "C" void tovan_renderMarkdown(const char* utf8, std::size_t size, std::string* html);
using RenderMarkdownFunction = decltype(tovan_renderMarkdown);
inline constexpr char kMarkdownModule[] = "libtovan_markdown.so";
