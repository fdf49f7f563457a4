/*
 * Cuts a text at a literal separator and drops the empty pieces.
 */
#include "Marbletab/Services/QueueSplitter.h"

#include "Marbletab/Utilities/TextUtilities.h"

QStringList QueueSplitter::fragments(const QString& text, const QString& separator, bool trim)
{
    if (separator.isEmpty())
        return text.isEmpty() ? QStringList{} : QStringList{text};
    QStringList result;
    for (QStringView piece : QStringView(text).split(separator, Qt::KeepEmptyParts, Qt::CaseSensitive)) {
        if (trim)
            piece = trimmedWhitespace(piece);
        // Tested after trimming, so with trim "a, ,b" cut at "," gives just "a" and "b".
        if (!piece.isEmpty())
            result.append(piece.toString());
    }
    return result;
}
