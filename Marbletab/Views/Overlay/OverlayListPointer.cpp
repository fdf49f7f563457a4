/*
 * Pairs left presses with releases by row id: pressLeft() files a press under the row or its
 * control, and release() compares.
 */
#include "Marbletab/Views/Overlay/OverlayListPointer.h"

#include <utility>

bool OverlayListPointer::hover(const std::optional<OverlayRowID>& row, int globalIndexHint)
{
    if (row == hovered_ && globalIndexHint == hoveredHint_)
        return false;
    hovered_ = row;
    hoveredHint_ = globalIndexHint;
    return true;
}

void OverlayListPointer::pressLeft(const std::optional<OverlayRowID>& row, bool takenByControl)
{
    // At most one of the two holds a row.
    pressed_ = takenByControl ? std::nullopt : row;
    controlPressed_ = takenByControl ? row : std::nullopt;
}

OverlayListPointer::Release OverlayListPointer::release(const std::optional<OverlayRowID>& row)
{
    // Both are emptied before any return, so a release outside the rows also ends the press and a
    // second release yields nothing.
    const std::optional<OverlayRowID> pressed = std::exchange(pressed_, std::nullopt);
    const std::optional<OverlayRowID> controlPressed = std::exchange(controlPressed_, std::nullopt);
    if (!row)
        return Release::nothing;
    if (controlPressed)
        return row == controlPressed ? Release::control : Release::nothing;
    return row == pressed ? Release::tap : Release::nothing;
}

void OverlayListPointer::forgetPresses()
{
    pressed_.reset();
    controlPressed_.reset();
}
