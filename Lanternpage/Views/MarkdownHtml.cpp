/*
 * Hands a topic's Markdown to the separately loaded renderer, or falls back to escaped text.
 */
#include "Lanternpage/Views/MarkdownHtml.h"

#include "Lanternpage/Views/Markdown/MarkdownRenderer.h"
#include "Platform/LoadableModule.h"

namespace lanternpage::MarkdownHtml {

QString render(const QString& markdown)
{
    // Both statics are set at the first call and kept, so a failed lookup is not tried again in
    // this process.
    static platform::LoadableModule module(kMarkdownModule);
    static RenderMarkdownFunction* const renderMarkdown = module.function<RenderMarkdownFunction>("tovan_renderMarkdown");
    // Without the renderer the topic still reads, as its plain text.
    if (!renderMarkdown)
        return QStringLiteral("<pre>%1</pre>").arg(markdown.toHtmlEscaped());
    const QByteArray utf8 = markdown.toUtf8();
    std::string html;
    renderMarkdown(utf8.constData(), size_t(utf8.size()), &html);
    return QString::fromStdString(html);
}

} // namespace lanternpage::MarkdownHtml
