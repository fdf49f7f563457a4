/*
 * Pairs two plain clicks on one item by comparing the stored id and time with the new ones.
 */
#include "Marbletab/Views/Overlay/PlainTapMemory.h"

bool PlainTapMemory::registerPlainTap(const QUuid& itemID, qint64 nowMs, int doubleClickIntervalMs)
{
    // Exactly the interval still counts.
    const bool isDouble = lastPlainTapID_ == itemID && lastPlainTapAt_ && nowMs - *lastPlainTapAt_ >= 0 &&
                          nowMs - *lastPlainTapAt_ <= doubleClickIntervalMs;
    if (isDouble) {
        forget();
        return true;
    }
    // A late click, or one on another item, starts a new pair.
    lastPlainTapID_ = itemID;
    lastPlainTapAt_ = nowMs;
    return false;
}
