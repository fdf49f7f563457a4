#include "Marbletab/Persistence/StoreAlert.h"

#include <QPointer>
#include <QPushButton>

bool runStoreAlert(QMessageBox::Icon icon, const QString& text, const QString& informativeText,
                   const QString& firstButton, const QString& secondButton, bool escapeIsSecond,
                   std::function<void()>* close)
{
    QMessageBox box;
    box.setIcon(icon);
    box.setText(text);
    box.setInformativeText(informativeText);
    QPushButton* first = box.addButton(firstButton, QMessageBox::AcceptRole);
    QPushButton* second = box.addButton(secondButton, QMessageBox::RejectRole);
    box.setDefaultButton(first);
    if (escapeIsSecond)
        box.setEscapeButton(second);
    box.show();
    // The window manager may refuse the focus; the box is modal either way.
    box.raise();
    box.activateWindow();
    if (close) {
        QPointer<QMessageBox> guard(&box);
        *close = [guard] {
            if (guard)
                guard->done(QMessageBox::Cancel);
        };
    }
    box.exec();
    if (close)
        *close = nullptr;
    return box.clickedButton() == first;
}
