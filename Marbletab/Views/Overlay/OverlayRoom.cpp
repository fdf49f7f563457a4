/*
 * Picks the room from the two selections, testing the smart list first, and falls back to a
 * default-constructed History when both are null.
 */
#include "Marbletab/Views/Overlay/OverlayRoom.h"

OverlayRoom OverlayRoom::current(const std::shared_ptr<ClipboardCollection>& selectedCollection,
                                 const std::shared_ptr<SmartList>& selectedSmartList)
{
    if (selectedSmartList)
        return {Kind::smartList, selectedSmartList->name()};
    if (selectedCollection)
        return {Kind::group, selectedCollection->name()};
    return {};
}

QString OverlayRoom::displayName() const
{
    return kind == Kind::history ? QStringLiteral("History") : name;
}
