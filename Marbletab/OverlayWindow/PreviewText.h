#pragma once

#include <QString>

// The text the preview window shows. Qt lays a paragraph out in one piece, and lays it out
// again on every change of width: a line of a million characters (minified code, base64, one-line
// JSON) held the main thread for tens of seconds. Here such a line becomes consecutive paragraphs
// of at most maxLineLength characters, each ended after a space or punctuation near its end where
// there is one; the preview then lays out only the paragraphs in view. Any thread.
class PreviewText {
public:
    PreviewText() = delete;

    static constexpr qsizetype maxLineLength = 2000;

    static QString withShortLines(const QString& text, qsizetype maxLength = maxLineLength);
    // Where a piece of `text` that starts at `from` ends: after its last line break within
    // `maxLength`, else at that length (never inside a surrogate pair), else at the text's end. A
    // long text is handed to the view a piece at a time.
    static qsizetype endOfPiece(const QString& text, qsizetype from, qsizetype maxLength);
};
