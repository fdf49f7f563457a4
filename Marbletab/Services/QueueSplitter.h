#pragma once

#include <QString>
#include <QStringList>

// Cuts a text into the fragments that become text entries of the paste queue.
class QueueSplitter {
public:
    QueueSplitter() = delete;

    // Fragments in text order, never empty ones. An empty separator gives the text whole
    // (untrimmed) or nothing for an empty text; otherwise the text is cut at every exact,
    // non-overlapping occurrence, each piece optionally trimmed of white space and line breaks.
    static QStringList fragments(const QString& text, const QString& separator, bool trim);
};
