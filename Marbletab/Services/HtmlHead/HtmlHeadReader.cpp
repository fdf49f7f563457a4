/*
 * Parses a page with Gumbo and copies the title, the og:title and the charset out of its head
 * element. The tree is walked once, child by child, and freed at the end; the results are copies,
 * so they outlive it.
 */
#include "Marbletab/Services/HtmlHead/HtmlHeadReader.h"

#include <gumbo.h>

#include <strings.h>

namespace {

// Looks at direct children and does not descend; null when there is no such element.
const GumboNode* findChild(const GumboNode* node, GumboTag tag)
{
    if (node->type != GUMBO_NODE_ELEMENT)
        return nullptr;
    const GumboVector& children = node->v.element.children;
    for (unsigned i = 0; i < children.length; ++i) {
        const auto* child = static_cast<const GumboNode*>(children.data[i]);
        if (child->type == GUMBO_NODE_ELEMENT && child->v.element.tag == tag)
            return child;
    }
    return nullptr;
}

// A missing attribute and an empty one both give an empty string, so callers test for empty alone.
std::string attribute(const GumboNode* element, const char* name)
{
    const GumboAttribute* found = gumbo_get_attribute(&element->v.element.attributes, name);
    return found ? std::string(found->value) : std::string();
}

// Joins the text of all descendants in document order; other nodes, such as comments, add nothing.
std::string textContent(const GumboNode* node)
{
    if (node->type == GUMBO_NODE_TEXT || node->type == GUMBO_NODE_CDATA || node->type == GUMBO_NODE_WHITESPACE)
        return node->v.text.text;
    if (node->type != GUMBO_NODE_ELEMENT)
        return {};
    std::string text;
    const GumboVector& children = node->v.element.children;
    for (unsigned i = 0; i < children.length; ++i)
        text += textContent(static_cast<const GumboNode*>(children.data[i]));
    return text;
}

bool equalsIgnoringCase(const std::string& text, const char* other)
{
    return strcasecmp(text.c_str(), other) == 0;
}

// The charset an http-equiv="content-type" meta names ("text/html; charset=koi8-r"); empty if none.
std::string charsetParameter(const std::string& content)
{
    // In "text/html; charset=koi8-r" the first c is at 11, the equals sign at 18 and the value
    // runs from 19 to the end. A c that does not start "charset", or a "charset" without an equals
    // sign, moves the search one character on.
    for (std::size_t at = 0; (at = content.find_first_of("cC", at)) != std::string::npos; ++at) {
        if (strncasecmp(content.c_str() + at, "charset", 7) != 0)
            continue;
        std::size_t value = content.find_first_not_of(" \t\r\n\f\v", at + 7);
        if (value == std::string::npos || content[value] != '=')
            continue;
        value = content.find_first_not_of(" \t\r\n\f\v", value + 1);
        if (value == std::string::npos)
            return {};
        const std::size_t end = content.find_first_of(" \t\r\n\f\v;\"'", value);
        return content.substr(value, end == std::string::npos ? std::string::npos : end - value);
    }
    return {};
}

} // namespace

// C linkage keeps the name unmangled and the visibility keeps it exported: the caller looks the
// function up by this exact string.
extern "C" __attribute__((visibility("default"))) void tovan_readHtmlHead(const char* utf8, std::size_t size,
                                                                         HtmlHead* head)
{
    *head = {};
    GumboOutput* output = gumbo_parse_with_options(&kGumboDefaultOptions, utf8, size);
    if (!output)
        return;
    if (const GumboNode* headElement = findChild(output->root, GUMBO_TAG_HEAD)) {
        const GumboVector& children = headElement->v.element.children;
        for (unsigned i = 0; i < children.length; ++i) {
            const auto* child = static_cast<const GumboNode*>(children.data[i]);
            if (child->type != GUMBO_NODE_ELEMENT)
                continue;
            // The emptiness test lets the first title with text win; an empty title element does
            // not block a later one.
            if (child->v.element.tag == GUMBO_TAG_TITLE && head->title.empty()) {
                head->title = textContent(child);
            } else if (child->v.element.tag == GUMBO_TAG_META) {
                if (equalsIgnoringCase(attribute(child, "property"), "og:title") && head->ogTitle.empty())
                    head->ogTitle = attribute(child, "content");
                // Unlike the titles, a later charset replaces an earlier one. A meta that names
                // none leaves the value as it is.
                if (std::string charset = attribute(child, "charset"); !charset.empty())
                    head->charset = std::move(charset);
                if (equalsIgnoringCase(attribute(child, "http-equiv"), "content-type")) {
                    if (std::string charset = charsetParameter(attribute(child, "content")); !charset.empty())
                        head->charset = std::move(charset);
                }
            }
        }
    }
    gumbo_destroy_output(&kGumboDefaultOptions, output);
}
