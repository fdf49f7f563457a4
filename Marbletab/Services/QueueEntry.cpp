/*
 * Makes the short preview of a queue entry: the text cut to kPreviewLength, or the bracketed type
 * label for an item without content.
 */
#include "Marbletab/Services/QueueEntry.h"

#include "Marbletab/Models/ClipboardItem.h"
#include "Marbletab/Utilities/TextUtilities.h"

QString QueueEntry::previewFor(const ClipboardItem& item)
{
    const QString content = item.content();
    if (content.isEmpty())
        return u'[' + item.typeLabel() + u']';
    return previewFor(content);
}

QString QueueEntry::previewFor(const QString& fragment)
{
    return leftGraphemes(fragment, kPreviewLength).toString();
}
