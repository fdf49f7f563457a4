#pragma once

#include <QColor>
#include <QList>
#include <QString>

namespace lanternpage {

// A text with marked stretches (search matches): shown bold on the accent colour. The text is
// never markup; toHtml() escapes it.
struct HighlightedText {
    struct Range {
        qsizetype start = 0;
        qsizetype length = 0;
        friend bool operator==(const Range&, const Range&) = default;
    };

    QString text;
    QList<Range> ranges;

    // Escaped HTML: every range in <b> on `accent` at a quarter of its opacity.
    QString toHtml(const QColor& accent) const;

    friend bool operator==(const HighlightedText&, const HighlightedText&) = default;
};

} // namespace lanternpage
