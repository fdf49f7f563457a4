/*
 * Breaks overlong lines into shorter ones and finds where a long text can be divided. Only line
 * breaks are added; no character is removed or reordered. withShortLines() runs first, and
 * endOfPiece() then walks its result, each call starting where the last one ended.
 */
#include "Marbletab/OverlayWindow/PreviewText.h"

namespace {

// Where a piece of `text` starting at `start` ends: after the last break opportunity in the back
// quarter of its room, else at the room's end (never inside a surrogate pair).
qsizetype pieceEnd(const QString& text, qsizetype start, qsizetype maxLength)
{
    // The caller makes sure that more than maxLength units are left in the line, so the indexes
    // below stay inside the text.
    const qsizetype limit = start + maxLength;
    // From start 0 with a room of 2000, this tests units 1999 down to 1500. The matching character
    // stays at the end of its piece.
    for (qsizetype i = limit; i > limit - maxLength / 4; --i) {
        const QChar c = text.at(i - 1);
        if (c.isSpace() || c == u',' || c == u';' || c == u'}' || c == u']' || c == u'>')
            return i;
    }
    return text.at(limit - 1).isHighSurrogate() ? limit - 1 : limit;
}

} // namespace

QString PreviewText::withShortLines(const QString& text, qsizetype maxLength)
{
    qsizetype lineStart = 0;
    qsizetype longest = 0;
    // Runs one step past the last unit so that a final line without a line break is measured too.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text.at(i) == u'\n') {
            longest = std::max(longest, i - lineStart);
            lineStart = i + 1;
        }
    }
    if (longest <= maxLength)
        return text;

    QString shown;
    shown.reserve(text.size() + text.size() / maxLength + 1);
    lineStart = 0;
    while (lineStart <= text.size()) {
        qsizetype lineEnd = text.indexOf(u'\n', lineStart);
        if (lineEnd < 0)
            lineEnd = text.size();
        qsizetype start = lineStart;
        // A line of 4500 letters without a break opportunity comes out as 2000, 2000 and 500.
        while (lineEnd - start > maxLength) {
            const qsizetype end = pieceEnd(text, start, maxLength);
            shown += QStringView(text).mid(start, end - start);
            shown += u'\n';
            start = end;
        }
        shown += QStringView(text).mid(start, lineEnd - start);
        // Added only where the text had a line break itself, so its ending is kept as it was.
        if (lineEnd < text.size())
            shown += u'\n';
        lineStart = lineEnd + 1;
    }
    return shown;
}

qsizetype PreviewText::endOfPiece(const QString& text, qsizetype from, qsizetype maxLength)
{
    const qsizetype limit = from + maxLength;
    if (limit >= text.size())
        return text.size();
    // With from 0, a maxLength of 10 and a line break at 7, the piece ends at 8. A break before
    // `from` belongs to an earlier piece and is ignored.
    if (const qsizetype lineBreak = text.lastIndexOf(u'\n', limit - 1); lineBreak >= from)
        return lineBreak + 1;
    return text.at(limit - 1).isHighSurrogate() ? limit - 1 : limit;
}
