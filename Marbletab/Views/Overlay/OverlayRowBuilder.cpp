/*
 * Derives a row's drawing inputs from the shared context plus its index, item and list width, with
 * no state kept between calls.
 */
#include "Marbletab/Views/Overlay/OverlayRowBuilder.h"

#include "Marbletab/ViewModels/ClipboardViewModel.h"
#include "Marbletab/ViewModels/SearchQuery.h"

OverlayRowInputs OverlayRowBuilder::inputs(const OverlayRowContext& context, qreal listWidth, int index,
                                           int displayCount, const ClipboardItem& item)
{
    OverlayRowInputs inputs;
    // While a multi-selection exists, selectedIndex is ignored and the item's id decides.
    inputs.isSelected = context.multiSelection.isEmpty() ? context.selectedIndex == index
                                                         : context.multiSelection.contains(item.id());
    inputs.appearance = context.appearance;
    inputs.maxImageHeight = context.appearance.density == PanelDensity::compact ? 90 : 150;
    inputs.imageWidth = imageWidth(listWidth);
    inputs.activeTags = context.activeTags;
    inputs.rowNumber = rowNumber(index, displayCount, context.listReversed);
    inputs.showRowNumber = inputs.rowNumber <= 9 && (context.appearance.alwaysShowRowNumbers || context.badgesArmed);
    return inputs;
}

int OverlayRowBuilder::rowNumber(int index, int displayCount, bool listReversed)
{
    // Of 5 items, index 0 is number 1, or number 5 when reversed.
    return listReversed ? displayCount - index : index + 1;
}

qreal OverlayRowBuilder::imageWidth(qreal listWidth)
{
    // A width of 400 gives 324; at 136 or less the result stays at 60.
    return qMax<qreal>(60, listWidth - 76);
}

QSet<QString> OverlayRowBuilder::activeTags(const QString& searchText)
{
    const QStringList tags = SearchQuery::parse(searchText).tags;
    return QSet<QString>(tags.begin(), tags.end());
}
