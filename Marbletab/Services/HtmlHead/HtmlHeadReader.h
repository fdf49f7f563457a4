#pragma once

#include <cstddef>
#include <string>

// What a page's head says about it, as its UTF-8 text: the first title element's text, the first
// og:title meta's content, and the charset the last meta naming one names (a charset attribute or
// an http-equiv="content-type" meta's content).
struct HtmlHead {
    std::string title;
    std::string ogTitle;
    std::string charset;
};

// Gumbo's HTML parser, in a module of its own: only a copied link's title needs it, and the
// library need not load with every launch. Reads the head of the UTF-8 page into `head`.
extern "C" void tovan_readHtmlHead(const char* utf8, std::size_t size, HtmlHead* head);
using ReadHtmlHeadFunction = decltype(tovan_readHtmlHead);
inline constexpr char kHtmlHeadModule[] = "libtovan_htmlhead.so";
