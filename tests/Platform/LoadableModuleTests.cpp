#include "Platform/LoadableModule.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

using RenderMarkdown = void(const char*, std::size_t, std::string*);

// A module of this build is found from a program that runs elsewhere in the build tree; one that
// is missing, or lacks the function asked for, gives nothing (the feature then does without),
// and asking again does not try to open it again.
TEST(LoadableModuleTest, OpensThisBuildsModulesAndGivesNothingForWhatIsMissing)
{
    platform::LoadableModule markdown("libtovan_markdown.so");
    RenderMarkdown* const render = markdown.function<RenderMarkdown>("tovan_renderMarkdown");
    ASSERT_NE(render, nullptr);
    std::string html;
    render("*a*", 3, &html);
    EXPECT_EQ(html, "<p><em>a</em></p>\n");
    EXPECT_EQ(markdown.function<RenderMarkdown>("tovan_noSuchFunction"), nullptr);

    platform::LoadableModule missing("libtovan_missing.so");
    EXPECT_EQ(missing.function<RenderMarkdown>("tovan_renderMarkdown"), nullptr);
    EXPECT_EQ(missing.function<RenderMarkdown>("tovan_renderMarkdown"), nullptr);
}
