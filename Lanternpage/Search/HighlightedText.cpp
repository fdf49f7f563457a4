/*
 * Turns a text and its marked ranges into HTML in one pass from left to right, which needs the
 * ranges sorted and free of overlaps.
 */
#include "Lanternpage/Search/HighlightedText.h"

namespace lanternpage {

QString HighlightedText::toHtml(const QColor& accent) const
{
    const QString background = QStringLiteral("rgba(%1,%2,%3,0.25)").arg(accent.red()).arg(accent.green()).arg(accent.blue());
    QString html;
    qsizetype at = 0;
    for (const Range& range : ranges) {
        // Cut first, then escaped: the offsets count characters of the raw text.
        html += text.mid(at, range.start - at).toHtmlEscaped();
        html += QStringLiteral("<b style=\"background-color:%1\">").arg(background)
            + text.mid(range.start, range.length).toHtmlEscaped() + QStringLiteral("</b>");
        at = range.start + range.length;
    }
    html += text.mid(at).toHtmlEscaped();
    return html;
}

} // namespace lanternpage
