/*
 * Copies the fields out of a history item once, at construction.
 */
#include "Marbletab/Models/ItemSnapshot.h"

#include "Marbletab/Models/ClipboardItem.h"
#include "Marbletab/Utilities/TextUtilities.h"

// normalizedContent_ is computed from content_, so content_ must stay declared before it.
ItemSnapshot::ItemSnapshot(const ClipboardItem& item)
    : content_(item.content())
    , normalizedContent_(nfc(content_))
    , contentTypeRaw_(item.contentTypeRaw())
    , sourceApp_(item.sourceApp())
    , tags_(item.tags())
    , timestamp_(item.timestamp())
    , isPinned_(item.isPinned())
{
}
