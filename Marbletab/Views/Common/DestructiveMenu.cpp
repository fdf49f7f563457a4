/*
 * Marks actions as destructive with a dynamic property, then recolours their text as the menu
 * prepares each item for drawing.
 */
#include "Marbletab/Views/Common/DestructiveMenu.h"

#include "Marbletab/Views/Common/ThemedContainer.h"

#include <QStyleOptionMenuItem>

namespace {
const char* const kDestructiveProperty = "tovanDestructive";
} // namespace

DestructiveMenu::DestructiveMenu(QWidget* parent)
    : QMenu(parent)
{
}

void DestructiveMenu::markDestructive(QAction* action)
{
    action->setProperty(kDestructiveProperty, true);
}

bool DestructiveMenu::isDestructive(const QAction* action)
{
    // An action never marked has no such property, and the invalid variant it returns reads as
    // false.
    return action && action->property(kDestructiveProperty).toBool();
}

void DestructiveMenu::initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const
{
    // The base class fills in the option, palette included, so the danger colour has to be written
    // after it.
    QMenu::initStyleOption(option, action);
    if (!isDestructive(action) || !action->isEnabled())
        return;
    const QColor danger = ThemedContainer::theme(parentWidget()).danger.resolved();
    // Covers the text roles a style may draw the item with.
    option->palette.setColor(QPalette::Text, danger);
    option->palette.setColor(QPalette::WindowText, danger);
    option->palette.setColor(QPalette::ButtonText, danger);
}
