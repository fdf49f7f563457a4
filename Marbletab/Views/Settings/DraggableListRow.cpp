/*
 * Builds one row of a list and installs it: the constructor lays out the parts, then adds a new
 * item to the given list and makes itself that item's widget, so creating the row is all a caller
 * has to do.
 */
#include "Marbletab/Views/Settings/DraggableListRow.h"

#include "Platform/IconTheme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QToolButton>

DraggableListRow::DraggableListRow(QWidget* content, const QString& buttonSymbol, const QString& buttonHelp,
                                   QListWidget* list)
    : QWidget(list)
    , button_(new QToolButton(this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 3, 6, 3);
    layout->setSpacing(8);
    auto* handle = new QLabel(this);
    handle->setPixmap(platform::IconTheme::icon(QStringLiteral("line.3.horizontal")).pixmap(12, 12));
    handle->setEnabled(false);
    layout->addWidget(handle);
    content->setParent(this);
    layout->addWidget(content, 1);
    button_->setIcon(platform::IconTheme::icon(buttonSymbol));
    button_->setAutoRaise(true);
    button_->setToolTip(buttonHelp);
    button_->setAccessibleName(buttonHelp);
    layout->addWidget(button_);
    // Appended to the list as the widget of a new item.
    auto* item = new QListWidgetItem(list);
    // Read after the layout is filled, because the item takes its height from this hint and would
    // not grow with the widget later.
    item->setSizeHint(sizeHint());
    list->setItemWidget(item, this);
}
