/*
 * Marks the query's matches in a title as rich text: html() walks the spans from ranges() and
 * escapes each piece separately, so markup characters in a title show as text.
 */
#include "Marbletab/Views/Settings/SettingsSearchHighlight.h"

#include "Marbletab/Utilities/FoldedText.h"

namespace SettingsSearchHighlight {

QList<std::pair<qsizetype, qsizetype>> ranges(const QString& query, const QString& text)
{
    return FoldedText(text).occurrences(FoldedText::fold(query.trimmed()));
}

QString html(const QString& query, const QString& text, const QColor& accent)
{
    const QString mark = QStringLiteral("<b><span style=\"background-color: rgba(%1, %2, %3, 0.25)\">")
                             .arg(accent.red())
                             .arg(accent.green())
                             .arg(accent.blue());
    QString result;
    qsizetype at = 0;
    // `at` is the end of the last copied piece: ranges (0,2) and (5,2) give 0-2 marked, 2-5 plain,
    // 5-7 marked, then the tail.
    for (const auto& [start, length] : ranges(query, text)) {
        result += text.mid(at, start - at).toHtmlEscaped() + mark + text.mid(start, length).toHtmlEscaped() +
                  QStringLiteral("</span></b>");
        at = start + length;
    }
    return result + text.mid(at).toHtmlEscaped();
}

} // namespace SettingsSearchHighlight
