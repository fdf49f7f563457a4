/*
 * Recolours a button's title through its own palette, changing only the Active and Inactive
 * groups; a disabled button draws from the Disabled group, which keeps its colour.
 */
#include "Marbletab/Views/Common/DestructiveButton.h"

#include <QAbstractButton>
#include <QColor>
#include <QPalette>

namespace DestructiveButton {

void tint(QAbstractButton* button, const QColor& danger)
{
    QPalette palette = button->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        palette.setColor(group, QPalette::ButtonText, danger);
    button->setPalette(palette);
}

} // namespace DestructiveButton
