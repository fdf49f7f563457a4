/*
 * Provides the frame of an editor dialog: title, an empty form layout and two buttons. Cancel
 * rejects the dialog at once, but confirming only emits a signal, so whoever handles it has to
 * close the sheet. A subclass adds its fields to form() and then calls finishForm().
 */
#include "Marbletab/Views/Settings/SettingsSheet.h"

#include "Marbletab/Views/Common/ThemedContainer.h"
#include "Marbletab/Views/Common/WindowTitle.h"
#include "Marbletab/Views/Sheets/SheetWidgets.h"

#include <QPushButton>
#include <QVBoxLayout>

SettingsSheet::SettingsSheet(const QString& title, const QString& confirmTitle, int width, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle(productWindowTitle(title));
    // Drawn in the settings window's theme and light or dark look.
    setAttribute(Qt::WA_WindowPropagation);
    setWindowModality(Qt::WindowModal);
    // Only the width is fixed; the height is left to the form's content.
    setFixedWidth(width);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(16);
    layout->addWidget(SheetWidgets::title(title, this));
    form_ = new QVBoxLayout;
    form_->setSpacing(10);
    layout->addLayout(form_);
    const SheetWidgets::ButtonRow buttons = SheetWidgets::buttonRow(confirmTitle, this, true);
    cancel_ = buttons.cancel;
    confirm_ = buttons.action;
    layout->addLayout(buttons.layout);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(confirm_, &QPushButton::clicked, this, [this] {
        if (confirm_->isEnabled())
            Q_EMIT confirmRequested();
    });
}

void SettingsSheet::finishForm(QWidget* first, QWidget* last)
{
    // Links just the last field to the two buttons; the order among the fields themselves is left
    // as it is.
    setTabOrder(last, cancel_);
    setTabOrder(cancel_, confirm_);
    first->setFocus();
}

void SettingsSheet::paintEvent(QPaintEvent*)
{
    ThemedContainer::paintSurface(this);
}
