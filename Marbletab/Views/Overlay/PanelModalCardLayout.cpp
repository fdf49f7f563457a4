/*
 * Plain arithmetic on heights: margins() comes first, and the room it leaves is what form() takes
 * as available.
 */
#include "Marbletab/Views/Overlay/PanelModalCardLayout.h"

#include <QtGlobal>

PanelModalCardLayout::Margins PanelModalCardLayout::margins(int panelHeight)
{
    // A panel 180 high gets 30 at both ends, one of 300 has its 90 cut to 44 and 40, and below 136
    // the floor of 8 holds.
    const double inset = qMax((panelHeight - 120) * 0.5, 8.0);
    Margins margins;
    margins.top = int(qMin(inset, 44.0));
    margins.bottom = int(qMin(inset, 40.0));
    return margins;
}

PanelModalCardLayout::Form PanelModalCardLayout::form(int bodyHeight, int footerHeight, int availableHeight)
{
    if (bodyHeight + footerHeight <= availableHeight)
        return Form::natural;
    if (kMinimumScrollHeight + footerHeight <= availableHeight)
        return Form::scrollingBody;
    return Form::scrollingCard;
}
